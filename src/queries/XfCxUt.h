#pragma once
// "消费查询": what the guests in the venue have consumed so far, tag by tag, before checkout.
// Reads only.

#include "queries/CurrentConsumption.h"
#include "widgets/QueryScreen.h"

#include <memory>

namespace Ui {
class TXfCxFm;
}

class TXfCxFm : public QueryScreen
{
    Q_OBJECT

public:
    explicit TXfCxFm(const ScreenContext &ctx, QWidget *parent = nullptr);
    ~TXfCxFm() override;

    static QuerySpec declaration();

private:
    void load() override;
    // A number that is no bill's master tag shows with no lines and 0: the grid never goes on
    // showing another tag's lines beside the number searched for.
    void search() override;
    // Shows the tag's lines, chosen the given way, and their total.
    void showLines(CurrentConsumption::By by, const QString &tag);
    void tagClicked();

    std::unique_ptr<Ui::TXfCxFm> m_ui;
    CurrentConsumption m_rules;
};
