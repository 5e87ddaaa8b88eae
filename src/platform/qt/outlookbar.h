#pragma once
// The side bar: a column of collapsible headers, each holding a column of
// buttons. One header is open at a time; its buttons fill the space between
// the header captions. A button keeps a caption, a hint, a free user string,
// a name unique within its header (ignoring case), an image index into the
// bar's image list and a click handler. A right click on a header's caption
// (or on its open button area) pops the header's menu.

#include <QIcon>
#include <QList>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <stdexcept>
#include <vector>

class QMenu;
class QVBoxLayout;
class QScrollArea;
class QStyle;

namespace platform {

class TmxOutlookHeader;
class TmxOutlookBar;

class OutlookBarError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TmxOutlookButton : public QToolButton {
    Q_OBJECT
public:
    explicit TmxOutlookButton(TmxOutlookHeader* header);

    // The caption as given. It is drawn as written, an "&" included, and
    // makes no keyboard shortcut: captions are site names, keywords, days
    // and favourites' names.
    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    // The hint as given; the tooltip shows it as written.
    QString Hint() const { return hint_; }
    void SetHint(const QString& hint);
    QString UserString;
    QString Name() const { return name_; }
    // Throws OutlookBarError when another button of the same header already
    // carries this name, ignoring case; an empty name is never a clash.
    void SetName(const QString& name);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);
    // The button's place in its header, counted from 0.
    int Position() const;
    void SetPosition(int position);
    TmxOutlookHeader* Header() const { return header_; }

    // Runs the click (as a left click on the button would).
    void Click();
    std::function<void(TmxOutlookButton*)> OnClick;

    // As narrow as the caption allows: the text and the frame around it.
    QSize minimumSizeHint() const override;
    // The width a button needs to show `caption` whole in `font`.
    static int WidthFor(const QFont& font, const QString& caption, const QStyle* style);

private:
    TmxOutlookHeader* header_;
    QString caption_;
    QString hint_;
    QString name_;
    int imageIndex_ = -1;
};

class TmxOutlookHeader : public QObject {
    Q_OBJECT
public:
    TmxOutlookHeader(TmxOutlookBar* bar, const QString& caption);
    ~TmxOutlookHeader() override;

    QString Caption() const { return caption_; }
    QMenu* PopupMenu = nullptr;

    // Appends a button at the end of the header.
    TmxOutlookButton* AddButton();
    int ButtonCount() const { return static_cast<int>(buttons_.size()); }
    // The button at `index` (null when out of range).
    TmxOutlookButton* Button(int index) const;
    // Removes and frees the button at `index`.
    void RemoveButton(int index);
    // Removes every button, the last first.
    void Clear();
    int IndexOf(const TmxOutlookButton* b) const;
    void Move(TmxOutlookButton* b, int position);
    TmxOutlookBar* Bar() const { return bar_; }

    // Sizes this header's button text so that a button showing any of
    // `samples` keeps it whole at the bar's width, even while the header
    // scrolls: the bar's own font when that fits, else the largest smaller
    // size that does, down to TmxOutlookBar::kSmallestButtonPixels. Kept up
    // at every resize of the bar; the other headers keep the bar's font.
    void FitButtonText(const QStringList& samples);

private:
    friend class TmxOutlookBar;
    void Relayout();
    void RefitButtonText();
    QStringList fitSamples_;
    QFont buttonFont_;
    TmxOutlookBar* bar_;
    QString caption_;
    QToolButton* captionButton_;
    QScrollArea* area_;
    QWidget* column_;
    QVBoxLayout* columnLayout_;
    std::vector<TmxOutlookButton*> buttons_;
};

class TmxOutlookBar : public QWidget {
    Q_OBJECT
public:
    explicit TmxOutlookBar(QWidget* parent = nullptr);
    ~TmxOutlookBar() override;

    TmxOutlookHeader* AddHeader(const QString& caption);
    int HeaderCount() const { return static_cast<int>(headers_.size()); }
    TmxOutlookHeader* Header(int index) const;
    TmxOutlookHeader* ActiveHeader() const;
    int ActiveHeaderIndex() const { return active_; }
    void SetActiveHeader(int index);

    // The pictures that buttons show by image index.
    void SetImages(const QList<QIcon>& images);
    QIcon Image(int index) const;

    static constexpr int kSmallestButtonPixels = 8;

    // Raised when a header's menu is asked for; by default the menu pops at
    // the cursor. Tests may replace it.
    std::function<void(TmxOutlookHeader*, QPoint globalPos)> OnPopup;

private:
    friend class TmxOutlookHeader;
    friend class TmxOutlookButton;
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void Relayout();
    QVBoxLayout* layout_;
    std::vector<TmxOutlookHeader*> headers_;
    QList<QIcon> images_;
    int active_ = -1;
};

}  // namespace platform
