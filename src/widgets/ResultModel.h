#pragma once
// The Qt model over a ResultPager: its window of rows as the grid's columns show them. The view
// reads the block after the window through fetchMore(); every other read is the pager's, whose
// changes the model passes on to the view.

#include "db/ResultPager.h"
#include "widgets/GridColumns.h"

#include <QAbstractTableModel>

class ResultModel : public QAbstractTableModel, private ResultPager::Observer
{
    Q_OBJECT

public:
    explicit ResultModel(QObject *parent = nullptr);
    ~ResultModel() override;

    ResultPager &pager() { return m_pager; }
    const ResultPager &pager() const { return m_pager; }
    // Empties the rows; the pager reads the columns' fields.
    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return m_columns; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    // The pager read a new window of rows; the row at `current` is the one to make current.
    void windowReplaced(int current);
    // The block after the window could not be read (the view asked for it while scrolling); it is
    // not asked for again until the window is replaced.
    void queryFailed(const QString &message, const QString &details);

private:
    void windowAboutToChange() override;
    void windowChanged(int current) override;
    void rowsAboutToBeAdded(int first, int count) override;
    void rowsAdded() override;

    ResultPager m_pager;
    QList<GridColumn> m_columns;
};
