#pragma once
// The windows of moving guests and lines, opened on the board's selected occupied tag: "换牌"
// (pick a free tag), "并单" (pick the bill to join) and "拆单" (tick lines, maybe part of a
// line's quantity, and where they go). Each confirms with "确定" and leaves with "取消"; the
// rules are billing/TagMoves.

#include "widgets/ScreenContext.h"

#include <QDialog>

class DataGrid;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class Statement;

// What the two pickers share: the tag the window works on, a number box that narrows the list as
// it is typed, the list and the two buttons.
class TTagPickFm : public QDialog
{
    Q_OBJECT

public:
    TTagPickFm(const ScreenContext &ctx, const QString &tag, QWidget *parent);

protected:
    // Builds the window once the subclass has named it.
    void build(const QString &title, const QString &heading, const QString &table, const QStringList &columns);
    // The list as the typed number narrows it.
    virtual Statement listed(const QString &typed) const = 0;
    // Does the move to the chosen tag; throws Refusal or DbError.
    virtual void move(const QString &chosen) = 0;
    virtual QString doneMessage() const = 0;

    ScreenContext m_ctx;
    QString m_tag;

private:
    void reload();
    void confirm();

    QLineEdit *m_find = nullptr;
    DataGrid *m_grid = nullptr;
};

class THpFm : public TTagPickFm
{
    Q_OBJECT

public:
    THpFm(const ScreenContext &ctx, const QString &tag, QWidget *parent = nullptr);

protected:
    Statement listed(const QString &typed) const override;
    void move(const QString &chosen) override;
    QString doneMessage() const override;
};

class TBdFm : public TTagPickFm
{
    Q_OBJECT

public:
    TBdFm(const ScreenContext &ctx, const QString &tag, QWidget *parent = nullptr);

protected:
    Statement listed(const QString &typed) const override;
    void move(const QString &chosen) override;
    QString doneMessage() const override;
};

class TCdFm : public QDialog
{
    Q_OBJECT

public:
    // Reads the bill's lines and the tags they may go to; throws DbError or Refusal (the tag has
    // no open bill any more), and the window does not open.
    TCdFm(const ScreenContext &ctx, const QString &tag, QWidget *parent = nullptr);

private:
    void confirm();

    ScreenContext m_ctx;
    QString m_tag;
    QTableWidget *m_lines = nullptr;
    QRadioButton *m_toOther = nullptr;
    QRadioButton *m_leave = nullptr;
    QComboBox *m_targets = nullptr;
};
