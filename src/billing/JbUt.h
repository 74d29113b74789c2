#pragma once
// The hand-over window "交班": the sheet of this counter's shift up to now, the cash counted
// typed in, the cash the records expect and the difference beside it as it is typed. "交班"
// closes the shift, prints the sheet and hands the counter to the next operator; "取消" leaves
// the shift open.

#include "billing/Shifts.h"
#include "widgets/ScreenContext.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

class TJbFm : public QDialog
{
    Q_OBJECT

public:
    // Reads the sheet; throws Refusal (no shift open at this counter) or DbError, and the window
    // does not open.
    TJbFm(const ScreenContext &ctx, QWidget *parent = nullptr);

    const Shifts::Sheet &sheet() const { return m_sheet; }

private:
    void countChanged();
    void handOver();
    void print(const QStringList &lines);

    ScreenContext m_ctx;
    Shifts::Sheet m_sheet;
    QPlainTextEdit *m_text = nullptr;
    QLineEdit *m_counted = nullptr;
    QLabel *m_expected = nullptr;
    QLabel *m_difference = nullptr;
};
