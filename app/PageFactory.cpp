#include "PageFactory.h"

#include <QWidget>

namespace {

// An empty page until the display frame takes its place.
class OCBlankPage : public QWidget
{
public:
    explicit OCBlankPage(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("DisplayPage"));
    }
};

} // namespace

QWidget *createPage(QWidget *parent)
{
    return new OCBlankPage(parent);
}
