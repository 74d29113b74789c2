#pragma once
// "统计利润": the settled bills of a period of days, their number and what was received for
// them, with the printed turnover list.

#include "widgets/QueryScreen.h"

#include <memory>

namespace Ui {
class TCountProfitFm;
}

class TCountProfitFm : public QueryScreen
{
    Q_OBJECT

public:
    explicit TCountProfitFm(const ScreenContext &ctx, QWidget *parent = nullptr);
    ~TCountProfitFm() override;

    static QuerySpec declaration();
    // Runs the period's statements and fills the figures ("统计").
    void FreshDate();

private:
    void load() override;

    std::unique_ptr<Ui::TCountProfitFm> m_ui;
};
