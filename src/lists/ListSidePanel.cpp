/*
 * Builds the left side of list windows and pickers: the view combo box in its own panel, then the
 * tree, which takes the stretch, then a row of three group buttons. Free functions colour windows
 * and buttons and supply icons. ApplyKindLook sets a kind's caption, icon and help topic, and
 * paints its colour on the window, the splitter, the side panel and the grid viewport through
 * PaintBackground. ListPicture maps icon keys to style pixmaps. StandardPicture caches each icon
 * per application style and empties the cache when the style changes.
 */
#include "ListSidePanel.h"

#include "shell/TextContrast.h"

#include "ListKinds.h"
#include "ListTree.h"
#include "shell/FormFont.h"
#include "shell/RecordWidgets.h"
#include "shell/Twips.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QPointer>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Lengths of the layout, in twips.
constexpr double kEdge = 20;          // the tree's left, the combo's top
constexpr double kGroupGap = 5;       // between the tree and the group buttons, and below them
constexpr double kSplitMinimum = 120; // the splitter's leftmost position

} // namespace

// A role of -1 means the Window role; any other value is cast to a palette role, for example
// QPalette::Base for a view's empty area. Auto-fill makes the widget paint this palette background
// instead of showing its parent through it.
void PaintBackground(QWidget *widget, const QColor &colour, int role)
{
    QPalette colours = widget->palette();
    FixBackground(colours, role < 0 ? QPalette::Window : static_cast<QPalette::ColorRole>(role), colour);
    widget->setPalette(colours);
    widget->setAutoFillBackground(true);
}

void ApplyKindLook(QWidget *window, QSplitter *splitter, ListSidePanel *side, QTableView *grid,
                   const ListKind &kind)
{
    window->setWindowTitle(kind.caption);
    window->setWindowIcon(ListPicture(kind.iconKey));
    window->setProperty("helpTopic", kind.helpTopic);
    // A colour set on the kind wins; otherwise the kind's colour name is looked up and converted.
    const QColor background =
        kind.background.isValid() ? kind.background : ColourOfValue(ColourByName(kind.backgroundName));
    PaintBackground(window, background);
    PaintBackground(splitter, background);
    side->setBackground(background);
    // The grid's empty area; its cells stay white.
    PaintBackground(grid->viewport(), background, QPalette::Base);
}

void PaintFilterButton(QAbstractButton *button, bool inForce)
{
    QPalette colours = button->palette();
    // Pure green while a filter is in force, grey 192,192,192 otherwise; auto-fill is needed for
    // the colour to show.
    FixBackground(colours, QPalette::Button, inForce ? QColor(0, 255, 0) : QColor(192, 192, 192));
    button->setPalette(colours);
    button->setAutoFillBackground(true);
}

QIcon ListPicture(const QString &key)
{
    // Built once, on the first call. Several keys share a picture: "user" and "person", and
    // "product" and "product2".
    static const QHash<QString, QStyle::StandardPixmap> pictures = {
        {QStringLiteral("const"), QStyle::SP_FileLinkIcon},
        {QStringLiteral("user"), QStyle::SP_DirHomeIcon},
        {QStringLiteral("dollar"), QStyle::SP_DriveFDIcon},
        {QStringLiteral("enum"), QStyle::SP_FileDialogListView},
        {QStringLiteral("product2"), QStyle::SP_DriveHDIcon},
        {QStringLiteral("person"), QStyle::SP_DirHomeIcon},
        {QStringLiteral("product"), QStyle::SP_DriveHDIcon},
        {QStringLiteral("project"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("company"), QStyle::SP_ComputerIcon},
        {QStringLiteral("lt"), QStyle::SP_ArrowLeft},
    };
    const auto picture = pictures.constFind(key);
    // An unknown key gives a null icon rather than a default picture.
    if (picture == pictures.constEnd())
        return QIcon();
    return StandardPicture(picture.value());
}

QIcon StandardPicture(QStyle::StandardPixmap picture)
{
    // QPointer turns null when the style object is destroyed, so a new style never matches a stale
    // pointer and the cache is rebuilt.
    static QPointer<QStyle> madeBy;
    // Keyed by the pixmap's enum value; each entry belongs to the style held in madeBy.
    static QHash<int, QIcon> made;
    QStyle *style = QApplication::style();
    if (madeBy != style) {
        made.clear();
        madeBy = style;
    }
    auto icon = made.constFind(picture);
    if (icon == made.constEnd())
        icon = made.insert(picture, style->standardIcon(picture));
    return icon.value();
}

ListSidePanel::ListSidePanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pctTree"));
    auto *column = new QVBoxLayout(this);
    // Margins are kEdge on the left and top, none on the right, and kGroupGap below the buttons.
    column->setContentsMargins(TwipsToPixelsX(kEdge, this), TwipsToPixelsY(kEdge, this), 0,
                               TwipsToPixelsY(kGroupGap, this));
    column->setSpacing(0);

    m_viewPanel = new QWidget(this);
    m_viewPanel->setObjectName(QStringLiteral("picGroup"));
    auto *viewRow = new QHBoxLayout(m_viewPanel);
    viewRow->setContentsMargins(0, 0, 0, 0);
    m_viewCombo = new QComboBox(m_viewPanel);
    m_viewCombo->setObjectName(QStringLiteral("cmbGroup"));
    m_viewCombo->setToolTip(QStringLiteral("Show only department or group"));
    m_viewCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_viewCombo->setMinimumContentsLength(4);
    m_viewCombo->setProperty(kFormFontStaysBold, true);
    viewRow->addWidget(m_viewCombo);
    column->addWidget(m_viewPanel);

    m_tree = new ListTree(this);
    m_tree->setExpandsOnDoubleClick(false);
    // Stretch 1 gives the tree all the height the combo panel and buttons leave.
    column->addWidget(m_tree, 1);
    column->addSpacing(TwipsToPixelsY(kGroupGap, this));

    m_groupButtons = new QWidget(this);
    m_groupButtons->setObjectName(QStringLiteral("pctButtonGroup2"));
    auto *groupRow = new QHBoxLayout(m_groupButtons);
    groupRow->setContentsMargins(0, 0, 0, 0);
    groupRow->setSpacing(2);
    const struct
    {
        const char *name;
        const char *caption;
    } buttons[] = {
        {"cmdNewGroup", "New Group"}, {"cmdEditGroup", "Rename Group"}, {"cmdDeleteGroup", "Delete Group"}};
    for (const auto &entry : buttons) {
        auto *button = new QToolButton(m_groupButtons);
        button->setObjectName(QString::fromLatin1(entry.name));
        button->setText(QString::fromLatin1(entry.caption));
        button->setToolTip(QString::fromLatin1(entry.caption));
        // The buttons take no focus, so clicking one leaves keyboard focus in the tree or grid.
        button->setFocusPolicy(Qt::NoFocus);
        // Never narrower than the caption (see minimumSizeHint).
        button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        groupRow->addWidget(button);
    }
    column->addWidget(m_groupButtons);
}

QSize ListSidePanel::minimumSizeHint() const
{
    // The layout's minimum holds the group buttons' whole captions (in the
    // font the window applied); the splitter stops there, or at its leftmost
    // position when that is wider.
    QSize size = QWidget::minimumSizeHint();
    size.setWidth(std::max(size.width(), TwipsToPixelsX(kSplitMinimum, this)));
    return size;
}

QToolButton *ListSidePanel::groupButton(const char *name) const
{
    // Looked up by object name, for example "cmdNewGroup"; an unknown name gives null.
    return m_groupButtons->findChild<QToolButton *>(QString::fromLatin1(name));
}

void ListSidePanel::setBackground(const QColor &colour)
{
    PaintBackground(this, colour);
    PaintBackground(m_viewPanel, colour);
    PaintBackground(m_groupButtons, colour);
    // The combo box is painted through its Button role, which fills its closed face.
    PaintBackground(m_viewCombo, colour, QPalette::Button);
}

QFont UnshapedFont()
{
    QFont font;
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}
