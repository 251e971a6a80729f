# Joins the help sources into one kova.hlp, in file-name order.
file(WRITE ${OUT} "")
foreach(f ${IN})
  file(READ ${f} content)
  file(APPEND ${OUT} "${content}")
endforeach()
