#pragma once
// The operator's forms on a touch station: every button, key, field and list is at least a
// finger's width and height (48 px, the size below which touches miss), the text is large
// enough to read at arm's length, and the form stands in the middle of the test window.

class QDialog;
class QWidget;

namespace operatorform {

inline constexpr int kTouchTarget = 48;

// Sizes the dialog's controls for fingers (call once its controls exist).
void fitForFingers(QDialog& dialog);
// Lays the dialog out (unless it was given a size) and centres it on the window of its parent, or on the screen.
void centre(QDialog& dialog);

}  // namespace operatorform
