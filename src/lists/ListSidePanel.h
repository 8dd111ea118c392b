#pragma once

#include <QIcon>
#include <QStyle>
#include <QWidget>

class ListTree;
class QComboBox;
class QToolButton;

// The left side of a list window and of the picker: the view combo box in
// its panel, the tree, and the group buttons below it (pctButtonGroup2 with
// cmdNewGroup, cmdEditGroup, cmdDeleteGroup).
class ListSidePanel : public QWidget
{
    Q_OBJECT

public:
    explicit ListSidePanel(QWidget *parent);

    QWidget *viewPanel() const { return m_viewPanel; }
    QComboBox *viewCombo() const { return m_viewCombo; }
    ListTree *tree() const { return m_tree; }
    QWidget *groupButtons() const { return m_groupButtons; }
    QToolButton *groupButton(const char *name) const;
    QSize minimumSizeHint() const override;

    // Paints the panels and the combo box in the kind's colour.
    void setBackground(const QColor &colour);

private:
    QWidget *m_viewPanel = nullptr;
    QComboBox *m_viewCombo = nullptr;
    ListTree *m_tree = nullptr;
    QWidget *m_groupButtons = nullptr;
};

struct ListKind;
class QAbstractButton;
class QSplitter;
class QTableView;

// Gives a widget a background colour of its own.
void PaintBackground(QWidget *widget, const QColor &colour, int role = -1);

// The look of a list window or picker of a kind: caption, icon, help topic
// and the kind's colour on the window, the splitter, the side panel and the
// grid's empty area.
void ApplyKindLook(QWidget *window, QSplitter *splitter, ListSidePanel *side, QTableView *grid,
                   const ListKind &kind);

// The Filter button green while a filter is in force, light grey otherwise.
void PaintFilterButton(QAbstractButton *button, bool inForce);

// A standard picture of the application's style, made once per style: the
// style builds each picture anew from its image files, which cost more than
// all other controls of a list window together.
QIcon StandardPicture(QStyle::StandardPixmap picture);

// A font that only asks for drawing texts unshaped where their script needs
// no shaping; family and size come from the parent widget. The grid and the
// tree draw many short texts on every repaint.
QFont UnshapedFont();

// The picture of a key of the list pictures ("const", "user", "dollar",
// "enum", "product2", "person", "product", "project", "company", "lt").
QIcon ListPicture(const QString &key);
