#pragma once
// "服务生提成统计": each waiter's commission total, over all time at first, then for the
// checkout days picked.

#include "widgets/QueryScreen.h"

#include <memory>

namespace Ui {
class TFwsTcTjFm;
}

class TFwsTcTjFm : public QueryScreen
{
    Q_OBJECT

public:
    explicit TFwsTcTjFm(const ScreenContext &ctx, QWidget *parent = nullptr);
    ~TFwsTcTjFm() override;

    static QuerySpec declaration();

private:
    void load() override;
    void search() override;

    std::unique_ptr<Ui::TFwsTcTjFm> m_ui;
};
