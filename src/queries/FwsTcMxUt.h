#pragma once
// "服务生提成明细": the single commission rows, all of them or those whose chosen column equals a
// value, with the printed commission list.

#include "widgets/QueryScreen.h"

#include <memory>

namespace Ui {
class TFwsTcMxFm;
}

class TFwsTcMxFm : public QueryScreen
{
    Q_OBJECT

public:
    explicit TFwsTcMxFm(const ScreenContext &ctx, QWidget *parent = nullptr);
    ~TFwsTcMxFm() override;

    static QuerySpec declaration();

private:
    void load() override;
    void search() override;

    std::unique_ptr<Ui::TFwsTcMxFm> m_ui;
};
