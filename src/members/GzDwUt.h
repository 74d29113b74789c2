#pragma once
// "挂账单位管理": the companies whose guests sign for their bills, each with its credit limit and
// what it owes. "挂账还款" takes a repayment by a method; what a unit owes changes only that way
// and by the bills put on its account at checkout.

#include "billing/Accounts.h"
#include "widgets/ListScreen.h"

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class PeriodPicker;
class RecordForm;

class TGzDwFm : public ListScreen
{
    Q_OBJECT

public:
    explicit TGzDwFm(const ScreenContext &ctx, QWidget *parent = nullptr);

    static ListSpec declaration();
};

// A unit's dialog: 名称, 联系人, 联系电话, 挂账额度, 备注. "保存" writes, "退出" leaves.
class TGzDwEditFm : public QDialog
{
    Q_OBJECT

public:
    TGzDwEditFm(const ScreenContext &ctx, std::optional<qint64> rowNumber, QWidget *parent = nullptr);

    static bool edit(const ScreenContext &ctx, QWidget *parent, std::optional<qint64> rowNumber);

private:
    void save();

    ScreenContext m_ctx;
    Accounts::UnitTable m_rules;
    std::optional<qint64> m_row;
    RecordForm *m_form = nullptr;
};

// "挂账还款": what the unit owes, the amount repaid and the method it came by. "确定" records it.
class TGzHkFm : public QDialog
{
    Q_OBJECT

public:
    TGzHkFm(const ScreenContext &ctx, qint64 unitRow, QWidget *parent = nullptr);

    static bool repay(const ScreenContext &ctx, QWidget *parent, qint64 unitRow);

private:
    void finish();

    ScreenContext m_ctx;
    QString m_unit;
    QLabel *m_owedLabel = nullptr;
    QLineEdit *m_amountEdit = nullptr;
    QComboBox *m_methodBox = nullptr;
};

// "对帐单": the unit's bills and repayments over a period, their totals and what it owes now;
// "打印" prints the statement for the company.
class TGzDzdFm : public QDialog
{
    Q_OBJECT

public:
    TGzDzdFm(const ScreenContext &ctx, qint64 unitRow, QWidget *parent = nullptr);

    static bool view(const ScreenContext &ctx, QWidget *parent, qint64 unitRow);

private:
    void query();
    void print();

    ScreenContext m_ctx;
    QString m_unit;
    std::optional<Period> m_listed; // the days the grid shows
    PeriodPicker *m_period = nullptr;
    DataGrid *m_grid = nullptr;
    QLabel *m_totals = nullptr;
};
