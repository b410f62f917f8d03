#include "app/startup/source_choice.h"

#include "common/langs/langs.h"
#include "utils/yd_hud.h"

#include <QAbstractItemModel>
#include <QFileInfo>
#include <QTimer>
#include <QVariantMap>

#include <utility>

SourceChoice::SourceChoice(QString message, QStringList files, QStringList labels, Chosen onChosen, Quit onQuit,
                           QObject *parent)
    : QObject(parent)
    , m_message(std::move(message))
    , m_files(std::move(files))
    , m_labels(std::move(labels))
    , m_onChosen(std::move(onChosen))
    , m_onQuit(std::move(onQuit))
{
}

QStringList SourceChoice::names() const
{
    QStringList out;
    for (int i = 0; i < m_files.size(); ++i) {
        const QString label = m_labels.value(i);
        out << (label.isEmpty() ? QFileInfo(m_files.at(i)).fileName() : label);
    }
    return out;
}

QString SourceChoice::emptyText() const
{
    return m_emptyText.isEmpty() ? Langs::text(u"meiyoushujuyuanwenjian") : m_emptyText;
}

void SourceChoice::choose(int index)
{
    if (m_answered || index < 0 || index >= m_files.size())
        return;
    m_answered = true;
    if (m_dialogId)
        YdHud::closeDialog(std::exchange(m_dialogId, 0));
    if (m_onChosen)
        m_onChosen(index, m_files.at(index));
}

void SourceChoice::quit()
{
    if (m_answered)
        return;
    m_answered = true;
    if (m_dialogId)
        YdHud::closeDialog(std::exchange(m_dialogId, 0));
    if (m_onQuit)
        m_onQuit();
}

void SourceChoice::show()
{
    if (m_answered || m_dialogId)
        return;
    HudModel *hud = HudModel::current();
    m_dialogId = YdHud::showDialog(this, QStringLiteral("qrc:/qt/qml/Pelomar/app/startup/SourceChoiceDialog.qml"),
                                   {{QStringLiteral("choice"), QVariant::fromValue<QObject *>(this)}});
    const int id = m_dialogId;
    // A tap beside the dialog or Escape closes it: the question stays until it is answered.
    connect(hud, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this, hud, id](const QModelIndex &, int first, int last) {
        for (int row = first; row <= last; ++row) {
            if (hud->data(hud->index(row), HudModel::DialogIdRole).toInt() == id && m_dialogId == id) {
                m_dialogId = 0;
                QTimer::singleShot(0, this, [this] { show(); });
                return;
            }
        }
    });
}
