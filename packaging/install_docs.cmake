# Run at install time, so that the manual pages name the data directory of the prefix
# actually installed (cmake --install --prefix P, or /usr in the package), not the one
# configured. Pages, README and changelog are compressed as Debian keeps them.
# In: KOVA_MAN_SOURCES, KOVA_VERSION, KOVA_DATADIR, KOVA_MANDIR, KOVA_DOCDIR,
#     KOVA_DOC_FILES (copied and compressed into the doc directory).
function(kova_absolute out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()
kova_absolute(datadir "${KOVA_DATADIR}")
kova_absolute(mandir "${KOVA_MANDIR}")
kova_absolute(docdir "${KOVA_DOCDIR}")

# gzip -n: no name or time in the header, so the same sources give the same package.
function(kova_install_gz src dest_dir name)
  set(dest "$ENV{DESTDIR}${dest_dir}/${name}.gz")
  file(MAKE_DIRECTORY "$ENV{DESTDIR}${dest_dir}")
  message(STATUS "Installing: ${dest}")
  execute_process(COMMAND gzip -9 -n -c "${src}" OUTPUT_FILE "${dest}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip ${src} failed: ${rc}")
  endif()
  file(CHMOD "${dest}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

set(PROJECT_VERSION "${KOVA_VERSION}")
set(KOVA_INSTALLED_DATADIR "${datadir}")
foreach(page ${KOVA_MAN_SOURCES})
  get_filename_component(name "${page}" NAME)
  string(REGEX REPLACE "\\.in$" "" name "${name}")
  # Written beside its destination, so that installs into different places may run at once.
  set(plain "$ENV{DESTDIR}${mandir}/man1/${name}")
  configure_file("${page}" "${plain}" @ONLY)
  kova_install_gz("${plain}" "${mandir}/man1" "${name}")
  file(REMOVE "${plain}")
endforeach()
foreach(doc ${KOVA_DOC_FILES})
  get_filename_component(name "${doc}" NAME)
  kova_install_gz("${doc}" "${docdir}" "${name}")
endforeach()
