#pragma once
// The columns of a list of settled bills (结帐管理), the same in 历史帐单信息查询 and among a
// member's bills in 会员消费查询: what was received and consumed summed with two decimals.

#include "widgets/GridColumns.h"

#include <QList>

// With the member card column before the guest's name, where the list is a member's.
QList<GridColumn> settledBillColumns(bool withMemberCard = false);
