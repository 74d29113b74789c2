#pragma once
// "营业项目统计": per item, the quantity and amount sold in a period of days and over all time,
// the period's turnover and the number of different items sold, with two printed lists.

#include "widgets/QueryScreen.h"

#include <memory>

namespace Ui {
class TItemCountFm;
}

class TItemCountFm : public QueryScreen
{
    Q_OBJECT

public:
    explicit TItemCountFm(const ScreenContext &ctx, QWidget *parent = nullptr);
    ~TItemCountFm() override;

    static QuerySpec declaration();
    // Runs the period's statements and the all-time one and fills the figures ("统计").
    void FreshDate();

private:
    void load() override;

    std::unique_ptr<Ui::TItemCountFm> m_ui;
};
