#pragma once

#include "search/views/SearchViewModel.h"
#include "stats/StatsSnapshot.h"
#include "stats/StatsTexts.h"
#include "ui/DesignTokens.h"

#include <QHash>
#include <QLocale>
#include <QPointer>
#include <QTimeZone>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace pindra {

class ClipboardManager;
class ColorDot;
class DSBarChart;
class DSHeatmapGrid;
class DSText;
class ElidedLine;
class HUDAppIcon;
class MetricCard;
class RankBar;
class Clock;
class DSSegmented;
class Preferences;
class StatsCard;
class StatsTracker;

// The colour of a clip kind in the breakdowns.
Color kindColor(ClipboardType type);

// The strip of "What you copy": one segment per kind, in list order, 2
// points apart, clipped to a capsule.
class KindBar : public QWidget {
    Q_OBJECT
public:
    KindBar(const QList<std::pair<ClipboardType, qint64>>& types, qint64 total, QWidget* parent = nullptr);

    QList<QRectF> segmentRects() const;
    void setTypes(const QList<std::pair<ClipboardType, qint64>>& types, qint64 total);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<std::pair<ClipboardType, qint64>> m_types;
    qint64 m_total;
};

// Where the page takes its calendar, locale and application icons from.
struct StatsViewOptions {
    QTimeZone zone = QTimeZone::systemTimeZone();
    QLocale locale;
    AppIconLookup appIcons = themeAppIcon;
    // The records kept beside the store, whose zone then is the page's;
    // without one the page keeps its own.
    StatsTracker* tracker = nullptr;
};

// The statistics page: the range picker, then the summary tiles, activity
// and breakdowns of a snapshot built afresh from the history whenever the
// history, the boards or the range change. It stores only the range.
class StatsView : public QWidget {
    Q_OBJECT
public:
    StatsView(ClipboardManager& manager, Preferences& preferences, Clock& clock, StatsViewOptions options = {},
              QWidget* parent = nullptr);
    ~StatsView() override;

    StatsRange range() const { return m_range; }
    // Picks a range as the picker does: stored at once, figures rebuilt.
    void setRange(StatsRange range);
    // Builds the snapshot and the sections again now.
    void refresh();

    const StatsSnapshot& snapshot() const { return m_snapshot; }
    bool showsEmptyState() const { return m_showsEmptyState; }
    DSSegmented* rangePicker() const { return m_picker; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // The section cards shown, top to bottom and leading to trailing.
    QList<StatsCard*> cards() const;
    StatsCard* card(const QString& title) const;

    // Section builders, from the snapshot of the current evaluation.
    QWidget* metricsRow(const StatsSnapshot& snapshot);
    StatsCard* activitySection(const StatsSnapshot& snapshot);
    StatsCard* whenYouCopySection(const StatsSnapshot& snapshot);
    StatsCard* whatYouCopySection(const StatsSnapshot& snapshot);
    QWidget* typeBreakdown(const StatsSnapshot& snapshot, qint64 total);
    QWidget* topListsRow(const StatsSnapshot& snapshot);
    QWidget* detailCardsRow(const StatsSnapshot& snapshot);
    StatsCard* privacySection(const StatsSnapshot& snapshot);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class RowIcon { app, globe, none };
    // The widgets that show figures, so that new figures of the same shape
    // (the same cards and rows) show in the widgets already laid out.
    struct ShownKindRow {
        QWidget* row;
        ColorDot* dot;
        DSText* name;
        DSText* count;
    };
    struct ShownRankedRow {
        QWidget* row;
        HUDAppIcon* icon;
        ElidedLine* name;
        DSText* count;
        RankBar* bar;
        QString shownName;
        std::optional<QString> shownBundleID;
    };
    struct Shown {
        QList<MetricCard*> tiles;
        DSBarChart* chart = nullptr;
        DSText* busiest = nullptr;
        DSHeatmapGrid* heatmap = nullptr;
        KindBar* kinds = nullptr;
        QList<ShownKindRow> kindRows;
        // By card title, the cards with their rows.
        QHash<QString, QList<ShownRankedRow>> ranked;
        QList<DSText*> privacyLines;
    };
    struct TileFigures {
        QString value;
        std::optional<QString> footnote;
    };
    QList<TileFigures> tileFigures(const StatsSnapshot& snapshot) const;
    void chartBars(const StatsSnapshot& snapshot, QList<double>& values, QStringList& labels) const;
    QList<std::pair<QString, const QList<StatsSnapshot::Ranked>*>> rankedLists(const StatsSnapshot& snapshot) const;
    // Whether `snapshot` would be shown by the cards and rows shown now.
    bool showsSameShape(const StatsSnapshot& snapshot) const;
    void showFigures(const StatsSnapshot& snapshot);
    StatsLocale statsLocale() const;
    // The cards of `snapshot`, taken at `now`, in place of the ones shown.
    void rebuild(StatsSnapshot snapshot, Date now);
    // The figures of `snapshot` in the cards shown where they fit, else in
    // new ones.
    void showSnapshot(StatsSnapshot snapshot, Date now);
    // The snapshot of the range now, as the page keeps it.
    StatsSnapshot countNow(Date now);
    // The figures of now, shown if they say something else.
    void countAgain();
    // Without records, and with figures shown meanwhile: counts again once
    // they are read back, and says so.
    bool awaitRecords();
    void scheduleRefresh();
    void fitCanvasHeight();
    StatsCard* rankedCard(const QString& title, const QList<StatsSnapshot::Ranked>& rows, const Color& color,
                          RowIcon icon, const StatsSnapshot& snapshot);
    QWidget* rankedRow(const StatsSnapshot::Ranked& row, qint64 maxCount, const Color& color, RowIcon icon,
                       const StatsSnapshot& snapshot);
    QWidget* sectionsRow(const QList<QWidget*>& cards);

    ClipboardManager& m_manager;
    Preferences& m_preferences;
    Clock& m_clock;
    StatsViewOptions m_options;
    StatsRange m_range;
    StatsSnapshot m_snapshot;
    // Follows the history, so a build reads only the clips that changed.
    StatsTracker* m_tracker = nullptr;
    // When the figures were built, and whether the history changed since.
    Date m_builtAt;
    bool m_historyChanged = false;
    bool m_shown = false;
    bool m_showsEmptyState = false;
    bool m_refreshPending = false;
    // Shown since the history changed or time went on: counted again once
    // the first frame is painted.
    bool m_countAfterPaint = false;
    // Whether this page, shown, holds the tracker's records.
    bool m_holdsRecords = false;
    // Waiting for records let go of while the page was away.
    bool m_awaitsRecords = false;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_column = nullptr;
    DSSegmented* m_picker = nullptr;
    QPointer<QWidget> m_content;
    Shown m_figures;
    // The rows of the ranked card being made.
    QList<ShownRankedRow> m_rankedRowsMade;
};

} // namespace pindra
