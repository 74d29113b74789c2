/*
 * Builds the modal "授权" window with a list of the other operators and a password field. On 确定 it
 * passes the chosen or typed name and the password to Approval::approve under guard. When guard
 * reports the call done, the window is accepted and the approver's name is returned. Otherwise the
 * window stays open for another try.
 */
#include "ApprovalDialog.h"

#include "session/Approval.h"
#include "session/Login.h"
#include "widgets/Guard.h"

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

std::optional<QString> askApproval(const ScreenContext &ctx, QWidget *parent, const QString &what)
{
    QDialog window(parent);
    window.setObjectName(u"TSqFm"_s);
    window.setWindowTitle(u"授权"_s);
    auto *layout = new QVBoxLayout(&window);
    auto *heading = new QLabel(u"%1需要另一位有%2权限的操作员授权:"_s.arg(what, permissionColumn(Approval::ApproverPermission)),
                               &window);
    heading->setObjectName(u"headingLabel"_s);
    layout->addWidget(heading);
    auto *form = new QFormLayout;
    auto *names = new QComboBox(&window);
    names->setObjectName(u"approverBox"_s);
    names->setAccessibleName(u"授权人"_s);
    names->setEditable(true);
    guard(ctx.prompt, &window, [&] {
        for (const QString &name : Login::operatorNames(ctx.db)) {
            // The signed-in operator is left out of the list, though the box is editable, so a
            // name can still be typed.
            if (name != ctx.session.operatorName())
                names->addItem(name);
        }
    });
    auto *password = new QLineEdit(&window);
    password->setObjectName(u"passwordEdit"_s);
    password->setAccessibleName(u"密码"_s);
    password->setEchoMode(QLineEdit::Password);
    form->addRow(u"授权人:"_s, names);
    form->addRow(u"密码:"_s, password);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(u"确定"_s, &window);
    ok->setObjectName(u"okButton"_s);
    ok->setDefault(true);
    auto *cancel = new QPushButton(u"取消"_s, &window);
    cancel->setObjectName(u"cancelButton"_s);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // This is set only by a completed approve call and is read only after the window was accepted.
    std::optional<QString> approver;
    QObject::connect(cancel, &QPushButton::clicked, &window, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, &window, [&] {
        const bool done = guard(ctx.prompt, &window, [&] {
            approver = Approval::approve(ctx.db, ctx.session.operatorName(), names->currentText(), password->text(),
                                         QDateTime::currentDateTime());
        });
        if (done) {
            window.accept();
        } else {
            // Selecting the rejected password lets the operator type the next one over it at once.
            password->selectAll();
            password->setFocus();
        }
    });
    password->setFocus();
    if (window.exec() != QDialog::Accepted)
        return std::nullopt;
    return approver;
}
