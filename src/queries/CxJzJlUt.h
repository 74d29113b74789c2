#pragma once
// "查询结帐记录": every checkout record, free bills included, or those whose chosen column
// contains a text, with their sums and the printed record list.

#include "widgets/QueryScreen.h"

#include <memory>

namespace Ui {
class TCxJzJlFm;
}

class TCxJzJlFm : public QueryScreen
{
    Q_OBJECT

public:
    explicit TCxJzJlFm(const ScreenContext &ctx, QWidget *parent = nullptr);
    ~TCxJzJlFm() override;

    static QuerySpec declaration();

private:
    void load() override;
    void search() override;

    std::unique_ptr<Ui::TCxJzJlFm> m_ui;
};
