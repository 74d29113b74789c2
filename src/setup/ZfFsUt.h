#pragma once
// "支付方式设置": the venue's payment methods, in the order the checkout offers them. A method is
// renamed, enabled or disabled in its dialog and moved up or down the list; one that some
// payment names is disabled, never deleted.

#include "billing/Payments.h"
#include "widgets/ListScreen.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class RecordForm;

class TZfFsFm : public ListScreen
{
    Q_OBJECT

public:
    explicit TZfFsFm(const ScreenContext &ctx, QWidget *parent = nullptr);

    static ListSpec declaration();
};

// The dialog of one method: 名称, 类别 (for a new method only: what paying that way does is the
// method's meaning) and 启用. "保存" writes, "退出" leaves without writing.
class TZfFsEditFm : public QDialog
{
    Q_OBJECT

public:
    TZfFsEditFm(const ScreenContext &ctx, std::optional<qint64> rowNumber, QWidget *parent = nullptr);

    static bool edit(const ScreenContext &ctx, QWidget *parent, std::optional<qint64> rowNumber);

private:
    void save();

    ScreenContext m_ctx;
    Payments::MethodTable m_rules;
    std::optional<qint64> m_row;
    RecordForm *m_form = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QComboBox *m_kindBox = nullptr;
    QCheckBox *m_enabledBox = nullptr;
};
