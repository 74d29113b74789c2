#include "ValueLabel.h"

#include <QLabel>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

// Where the caption is kept once the accessible name has started carrying the value.
constexpr char CaptionProperty[] = "valueCaption";

} // namespace

void setValueText(QLabel *label, const QString &value)
{
    QVariant caption = label->property(CaptionProperty);
    if (!caption.isValid()) {
        caption = label->accessibleName();
        label->setProperty(CaptionProperty, caption);
    }
    const QString name = caption.toString();
    label->setText(value);
    if (name.isEmpty())
        label->setAccessibleName(value);
    else
        label->setAccessibleName(value.isEmpty() ? name : name + u": "_s + value);
}
