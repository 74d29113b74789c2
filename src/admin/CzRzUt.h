#pragma once
// "操作日志查询": the operation log of a period, narrowed to an operator and an action, with its
// printed list. Reading it needs 查看日志; nothing here changes it.

#include "widgets/QueryScreen.h"

#include <memory>

namespace Ui {
class TCzRzFm;
}

class TCzRzFm : public QueryScreen
{
    Q_OBJECT

public:
    explicit TCzRzFm(const ScreenContext &ctx, QWidget *parent = nullptr);
    ~TCzRzFm() override;

    static QuerySpec declaration();

private:
    void load() override;
    void search() override;

    std::unique_ptr<Ui::TCzRzFm> m_ui;
};
