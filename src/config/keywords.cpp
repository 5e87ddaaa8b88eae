/*
 * Taddnewcate adds a keyword when EditItemNum is empty and otherwise edits the keyword with that
 * number, which Tdetecate sets before it shows the dialog. FormShow loads the fields and refills
 * the site list, Button1Click checks them and stores the keyword, and done clears EditItemNum so
 * that the next opening adds. Tdetecate lists the keywords with their numbers in a hidden column,
 * opens Taddnewcate on the selected one or deletes it, and rebuilds the Keywords group when it
 * closes.
 */
#include "config/keywords.h"

#include <QCompleter>

#include "config/sites.h"
#include "config/sql.h"

Taddnewcate* addnewcate = nullptr;
Tdetecate* detecate = nullptr;

Taddnewcate::Taddnewcate() : TConfigDialog(QStringLiteral("Enter a keyword"), QSize(330, 150)) {
    Label5 = StripCaption;
    // The strip shows "Keyword" while the window title stays "Enter a keyword".
    Label5->setText(QStringLiteral("Keyword"));
    Label1 = MakeLabel(QStringLiteral("Keyword:"), 15, 40);
    Edit1 = new QLineEdit(this);
    Label2 = MakeLabel(QStringLiteral("Selete Website:"), 15, 72);
    fromweb = new QComboBox(this);
    PlaceFieldRows({{Label1, Edit1}, {Label2, fromweb}}, 110);
    fromweb->setEditable(true);
    // A typed site name is never added to the list.
    fromweb->setInsertPolicy(QComboBox::NoInsert);
    // The box would otherwise replace a typed text by an item that matches it
    // in other letter case when editing ends, so that a site is taken that
    // was never named exactly.
    if (QCompleter* c = fromweb->completer()) c->setCaseSensitivity(Qt::CaseSensitive);
    Button1 = MakeButton(QStringLiteral("&Ok"), 150, 112, [this] { Button1Click(); });
    Button1->setDefault(true);
    Button2 = MakeButton(QStringLiteral("&Cancle"), 240, 112, [this] { Button2Click(); });
}

// Editing fills every field from the stored keyword, or blanks them when it is not found; adding
// clears only Edit1 and KeptKeyword, so KeptClass and the site box keep what they held.
void Taddnewcate::FormShow() {
    if (!EditItemNum.isEmpty()) {
        const std::optional<data::Keyword> k = config::LoadKeyword(config::Db(), EditItemNum.toLongLong());
        Edit1->setText(k ? k->name : QString());
        fromweb->setEditText(k ? data::ShownName(k->site) : QString());
        KeptKeyword = k ? k->keyword : QString();
        KeptClass = k ? k->className : QString();
    } else {
        Edit1->clear();
        KeptKeyword.clear();
    }
    FillWebsiteList();
}

void Taddnewcate::FillWebsiteList() {
    // Saved before clear(), which would empty the edit text, so a loaded or typed site survives
    // the refill.
    const QString text = fromweb->currentText();
    fromweb->clear();
    fromweb->addItems(config::ShownSiteNames(config::Db()));
    fromweb->setEditText(text);
}

void Taddnewcate::Button1Click() {
    const QString site = fromweb->currentText();
    const auto refuse = [this] {
        platform::MessageBox(this, QStringLiteral("Please select the website!"), QStringLiteral("Hint"),
                             platform::MsgIcon::Warning);
    };
    if (site.isEmpty()) return refuse();
    // The site must equal a shown site name exactly, letter case included, not just be in the box.
    if (!config::ShownSiteNames(config::Db()).contains(site)) return refuse();
    if (Edit1->text().isEmpty()) {
        platform::MessageBox(this, QStringLiteral("The field is required"), QStringLiteral("Confirm"),
                             platform::MsgIcon::Question, QMessageBox::Ok);
        return;
    }
    data::Keyword k;
    const bool adding = EditItemNum.isEmpty();
    // A new keyword gets number 0 and StoreKeyword is told it is adding; an edit keeps its number.
    k.number = adding ? 0 : EditItemNum.toLongLong();
    k.name = Edit1->text();
    // Keyword and class are not editable here; they are carried over from the loaded keyword so
    // that storing does not blank them.
    k.keyword = KeptKeyword;
    k.className = KeptClass;
    k.site = data::StoredName(site);
    // Every save, add or edit, sets states to "1".
    k.states = QStringLiteral("1");
    config::StoreKeyword(config::Db(), k, adding);
    RebuildSideBarGroup(kKeywordsGroup);
    accept();
}

void Taddnewcate::done(int r) {
    // Cleared on every way out, the close button included, before the base class closes the
    // dialog.
    EditItemNum.clear();
    TConfigDialog::done(r);
}

Tdetecate::Tdetecate() : TConfigDialog(QStringLiteral("Modify the keywords"), QSize(300, 330)) {
    Label1 = StripCaption;
    ListView1 = new QTreeWidget(this);
    ListView1->setGeometry(10, 34, 280, 250);
    ListView1->setColumnCount(2);
    ListView1->setHeaderLabels({QStringLiteral("keyword"), QString()});
    ListView1->setColumnWidth(0, 263);
    ListView1->setColumnHidden(1, true);
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Button1 = MakeButton(QStringLiteral("&Modify"), 45, 294, [this] { Button1Click(); });
    Button1->setDefault(true);
    Button3 = MakeButton(QStringLiteral("&Delete"), 130, 294, [this] { Button3Click(); });
    Button2 = MakeButton(QStringLiteral("&Ok"), 215, 294, [this] { Button2Click(); });
}

void Tdetecate::FillKeywordList() {
    ListView1->clear();
    for (const data::Keyword& k : config::Keywords(config::Db()))
        new QTreeWidgetItem(ListView1, {k.name, QString::number(k.number)});
}

void Tdetecate::Button1Click() {
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    if (selected.isEmpty() || !addnewcate) return;
    // Set before ShowModal so that FormShow loads this keyword; the list is refilled afterwards
    // because the name may have changed.
    addnewcate->EditItemNum = selected.first()->text(1);
    addnewcate->ShowModal();
    FillKeywordList();
}

void Tdetecate::Button3Click() {
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    if (selected.isEmpty()) return;
    // The keyword is deleted at once, without asking, and the list reloaded.
    config::DeleteKeyword(config::Db(), selected.first()->text(1).toLongLong());
    FillKeywordList();
}

void Tdetecate::done(int r) {
    // The Keywords group is rebuilt before the base class closes the dialog, and an error in it
    // shows in the box.
    Guarded([] { RebuildSideBarGroup(kKeywordsGroup); });
    TConfigDialog::done(r);
}
