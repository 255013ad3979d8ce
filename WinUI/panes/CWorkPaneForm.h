// The work pane left of the work area: shows what the selected items have
// in common and edits all of them at once: product (one page of products
// per product group), quantity, color correction, white borders and
// variable width. It also shows their quality indicator and the chosen
// product's prices. Every edit asks for a new price estimate.
#pragma once

#include "panes/SelectionSummary.h"
#include "workspace/CWorkspace.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <lumetra/ComPtr.h>
#include <lumetra/net/LumetraNet.h>
#include <string>
#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace orbisend {

class CBalloonTip;
class CElidedLabel;
class CProductComboForm;
class CQualityBox;
class CTriStateBox;
class ResourceModule;

class CWorkPaneForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSummaryDelayMs = 50;   // timer 1: selection and item changes settle
    static constexpr int kQuantityDelayMs = 150; // timer 2: typing in the quantity pauses
    static constexpr int kQuantityMaxDigits = 6;

    CWorkPaneForm(const ResourceModule& module, CWorkspace* workspace, QWidget* parent = nullptr);
    ~CWorkPaneForm() override;

    // The session's catalogue: one page per product group. No connection
    // leaves the pane without pages.
    void SetSession(lumetra::net::ILumetraConnection* connection, std::string currency);

    QTabWidget* GroupTabs() const { return tabs_; }
    CProductComboForm* Page(int index) const;
    QLineEdit* QuantityEdit() const { return quantity_; }
    CTriStateBox* ColorCorrectionBox() const { return colorCorrection_; }
    CTriStateBox* WhiteBordersBox() const { return whiteBorders_; }
    CTriStateBox* VariableWidthBox() const { return variableWidth_; }
    CQualityBox* QualityBox() const { return quality_; }
    CBalloonTip* Balloon() const { return balloon_; }
    // Shown while the edits reach only part of the pictures.
    QFrame* SelectedOnlyHint() const { return selectedOnlyHint_; }
    const SelectionSummary& Summary() const { return summary_; }

    // Reads the selection again now instead of when timer 1 fires.
    void RefreshSummary();

signals:
    void PriceRecalculationNeeded();

protected:
    bool event(QEvent* event) override;

private:
    QWidget* BuildOptions();
    QWidget* BuildSummary();
    QWidget* BuildSelectedOnlyHint();
    void ShowSelectedOnlyHint();
    void AnnounceSelectedOnly();
    void ClearPages();
    // Tab follows the pane from top to bottom.
    void OrderFocusChain();
    void ShowSummary();
    void ShowPagePrices(CProductComboForm* page);
    lumetra::LONG TotalQuantity(std::int32_t productId) const;
    bool AllSelected() const;

    void OnQuantityEdited(const QString& text);
    void OnQuantityPause();
    // A click on an option box: every selected item takes the box's new
    // state; with `matters`, only the items on which the option makes a
    // difference, and their crop window goes back to the middle.
    void ApplyOption(const CTriStateBox* box, bool ItemInfo::*option, bool PrintGeometry::*matters);
    void OnProductChosen(int pageId, std::int32_t productId);

    const ResourceModule& module_;
    // The window may let its items go before its panes.
    QPointer<CWorkspace> workspace_;
    lumetra::ComPtr<lumetra::net::ILumetraProductsCollection> products_;
    std::string currency_;

    QTabWidget* tabs_;
    std::vector<CProductComboForm*> pages_;
    QLineEdit* quantity_;
    CTriStateBox* colorCorrection_;
    CTriStateBox* whiteBorders_;
    CTriStateBox* variableWidth_;
    CQualityBox* quality_;
    CBalloonTip* balloon_;
    QFrame* selectedOnlyHint_ = nullptr;
    QLabel* selectedOnlyText_ = nullptr;
    std::vector<CElidedLabel*> summaryValues_; // name, dimensions, size, camera, date
    std::vector<QString> summaryCaptions_;

    SelectionSummary summary_;
    bool filling_ = false; // the pane itself writes its controls
    bool quantityNoticePending_ = false;
    QTimer summaryTimer_;
    QTimer quantityTimer_;
};

} // namespace orbisend
