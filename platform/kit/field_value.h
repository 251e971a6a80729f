#pragma once
// Field values as text: how each field kind draws its bound value, which characters
// it takes, and the check that stores an edited text back. Used by the window engine.
#include "platform/kit/kit.h"

namespace kova::field {

constexpr int BUF_SIZE = MAX_TEXT_LEN + 1;
// Places a decimal field shows, and so takes.
constexpr int DECIMAL_PLACES = 3;

// Positions the field takes on screen.
int width(const FieldSpec& f);
// The cursor can stop on the field.
bool takes_cursor(const FieldSpec& f);
// Kinds edited as free text (Text, phone, DTMF, digits, numbers, decimal).
bool is_entry(FieldKind k);
// Kinds edited over a fixed picture (date, time).
bool is_picture(FieldKind k);
// Most characters an entry field holds.
int capacity(const FieldSpec& f);
// The picture of a date or time field ('#' marks a digit position).
const char* picture(const FieldSpec& f);

// The bound value as the field shows it (not padded). Entry and picture kinds give
// the text that editing starts from.
void format(const FieldSpec& f, char* out, int size);
// The whole drawn text of a field that is not being edited, padded to width().
void drawn_text(const FieldSpec& f, char* out, int size);
// Column of the decimal point of a long field with a fixed point ("##.#" gives 2), or -1.
int point_column(const FieldSpec& f);
// The text editing starts from: the shown value, except that a fixed point is edited as
// its count of tenths ("25.5" gives "255", 0 gives "").
void edit_text(const FieldSpec& f, char* out, int size);
// Whether an edit text has room in the field: a number no longer than the field; with a
// fixed point, its digits in the positions of the picture; a decimal no more places than
// it shows.
bool fits(const FieldSpec& f, const char* text);
// An edit text of a fixed point as it is drawn, padded to width(): digits typed without a
// point count in tenths (the last one typed is the last decimal, "123" is 12.3); a typed
// point places them ("12." is 12.0). Also the column of position pos of the text; the end
// stands on the next decimal position, or on the last position when there is none.
void fixed_edit_text(const FieldSpec& f, const char* text, char* out, int size);
int fixed_edit_column(const FieldSpec& f, const char* text, int pos);
// Whether ch may be typed into an entry field holding buf (len chars) at pos.
bool accepts(const FieldSpec& f, const char* buf, int len, int pos, int ch);
// Whether ch is ever input for the field (a letter that is not is a hot key there).
bool takes(const FieldSpec& f, int ch);
// Parses "(lo,hi)". 1 ok, 0 malformed (then no limits apply).
int parse_range(const char* range, double& lo, double& hi);
// Checks the edited text and stores it into the bound value. 1 stored, 0 invalid
// (nothing stored).
int store(const FieldSpec& f, const char* text, bool empty_date_ok);
// Checks the bound value as it stands (used when a field is left without editing).
int check_bound(const FieldSpec& f, bool empty_date_ok);
// A text that changes exactly when the bound value changes.
void snapshot(const FieldSpec& f, char* out, int size);
// Whether a choice or check box shows its mark.
bool marked(const FieldSpec& f);
// Number of texts in a choice list and the k-th of them (copied into out).
int choice_count(const FieldSpec& f);
void choice_text(const FieldSpec& f, int k, char* out, int size);
// Calendar rule: 1 when day/month(1-12)/two-digit year is a real date.
bool valid_date(int month, int day, int year);

} // namespace kova::field
