#pragma once

#include "app/modules/commonwidget/id_list_model.h"
#include "common/database/tables.h"

#include <QAbstractListModel>
#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// What the note cells depend on beside their row.
struct HomenoteCellContext
{
    int mode = 0;           // list mode; 2 is the recycle bin
    bool isOperate = false; // multi-select: every cell shows a check box
    QColor onSurface = QColor(Qt::black);

    bool operator==(const HomenoteCellContext &) const = default;
};

// The notes the list shows, each with every display decision of its cell as a role: texts, colours and which
// parts show. Roles are computed when asked. Rows are identified by id: a new list keeps the cells of the rows
// that stay.
class HomenoteListModel : public IdListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the notes list controller")

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,        // the title as stored
        PreviewRole,      // the body's plain text on one line, embeds left out, cut to previewLength
        DateTextRole,     // the creation date, yyyy-MM-dd
        PinnedRole,
        CollectedRole,
        HasAssetRole,     // the note has an asset line: the asset roles describe its first one
        AssetNameRole,
        AssetBuyTextRole, // "-" when empty or missing
        AssetSellTextRole,
        AssetRateTextRole,
        AssetRateColorRole, // red above 0, green at 0 or below, the normal text colour without a rate
        TagNamesRole,
        HasTagsRole,
        SelectedRole,
        CheckVisibleRole,
        SwipeActionsRole, // [{kind, icon, color, name}]
        PaneFractionRole,
    };
    Q_ENUM(Role)

    static constexpr int previewLength = 120;
    static inline const QColor red{QStringLiteral("#EF5350")};
    static inline const QColor green{QStringLiteral("#4CAF50")};

    explicit HomenoteListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<NoteItem> &rows() const { return m_rows; }
    const NoteItem &rowAt(int row) const { return m_rows.at(row); }
    // Replaces the rows: rows of ids that stay keep their cells; removed and added rows are signalled as such.
    void setRows(const QList<NoteItem> &rows);
    void setContext(const HomenoteCellContext &context);
    const HomenoteCellContext &context() const { return m_context; }
    // The note's tags changed in its side record.
    void tagsChanged(qint64 id);

    // The cell's parts, for a row and its side record.
    static QString previewText(const NoteItem &note);
    // The asset line with the lowest id.
    static std::optional<NoteAsset> firstAsset(const NoteItem &note);
    static QString amountText(const std::optional<QString> &amount);
    static QVariantList swipeActions(const NoteItem &note, int mode);
    static double paneFraction(int mode) { return mode == 2 ? 0.35 : 0.68; }

private:
    qint64 idAt(int row) const override { return m_rows.at(row).id; }

    QList<NoteItem> m_rows;
    HomenoteCellContext m_context;
};
