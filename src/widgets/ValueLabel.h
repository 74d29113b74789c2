#pragma once
// A label that shows a value the program sets (a count, an amount, a tag number) beside the label
// that captions it. A screen reader reads a label by its accessible name, so the name must carry
// the value: it is the caption followed by the value, "营业额(元): 260", and changes with it. The
// caption is the accessible name the form gave the label, kept when the value is first set.

class QLabel;
class QString;

// Shows the value (empty clears it) and names the label "caption: value" (the caption alone
// while it is empty).
void setValueText(QLabel *label, const QString &value);
