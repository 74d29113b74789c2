#pragma once
// "计费方案设置": the billing schemes and their rules (按次 or 按时, the first period, the unit and
// its price, the round-up, the cap, the overnight fee, the time slots), with a "试算" box that
// prices a stay from a start to an end under the rules as they stand in the window, saved or not.

#include "billing/TimePricing.h"
#include "widgets/ScreenContext.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;
class QTableWidget;
class QTimeEdit;

class TJfFaFm : public QDialog
{
    Q_OBJECT

public:
    explicit TJfFaFm(const ScreenContext &ctx, QWidget *parent = nullptr);

    // The rules as the window holds them; throws Refusal for an amount or a time that is none.
    TimePricing::Scheme shown() const;

private:
    void reloadNames(const QString &select);
    void showScheme();
    void addScheme();
    void removeScheme();
    void addSlot();
    void removeSlot();
    void save();
    void tryOut();

    ScreenContext m_ctx;
    QListWidget *m_names = nullptr;
    QComboBox *m_kind = nullptr;
    QSpinBox *m_firstMinutes = nullptr;
    QLineEdit *m_firstPrice = nullptr;
    QSpinBox *m_unitMinutes = nullptr;
    QLineEdit *m_unitPrice = nullptr;
    QSpinBox *m_roundUp = nullptr;
    QLineEdit *m_cap = nullptr;
    QCheckBox *m_overnight = nullptr;
    QTimeEdit *m_overnightAt = nullptr;
    QLineEdit *m_overnightFee = nullptr;
    QTableWidget *m_slots = nullptr;
    QDateTimeEdit *m_tryFrom = nullptr;
    QDateTimeEdit *m_tryTo = nullptr;
    QLabel *m_tryResult = nullptr;
};
