#include "common/richtext/rich_text_document_controller.h"

#include "common/richtext/rich_text_embed_handler.h"
#include "common/richtext/rich_text_links.h"
#include "utils/app_paths.h"

#include <QTextCursor>
#include <QTextDocument>

RichTextDocumentController::RichTextDocumentController(QObject *parent)
    : QObject(parent)
    , m_assetRoot(AppPaths::current().assets())
{
}

RichTextDocumentController::~RichTextDocumentController() = default;

QTextDocument *RichTextDocumentController::document() const
{
    return m_textDocument ? m_textDocument->textDocument() : nullptr;
}

void RichTextDocumentController::setTextDocument(QQuickTextDocument *document)
{
    if (document == m_textDocument)
        return;
    delete m_handler;
    m_handler = nullptr;
    m_textDocument = document;
    if (QTextDocument *doc = this->document()) {
        m_handler = new RichTextEmbedHandler(doc, m_assetRoot, this);
        m_handler->setTextColor(m_textColor);
        apply();
    }
    Q_EMIT textDocumentChanged();
}

void RichTextDocumentController::setJson(const QString &json)
{
    if (json == m_json && document())
        return;
    m_json = json;
    apply();
    Q_EMIT jsonChanged();
}

bool RichTextDocumentController::load(const QString &json)
{
    m_json = json;
    apply();
    Q_EMIT jsonChanged();
    return m_valid;
}

void RichTextDocumentController::apply()
{
    QTextDocument *doc = document();
    const auto ops = RichText::parse(m_json);
    m_valid = bool(ops);
    if (!m_valid && doc)
        qCInfo(lcRichText, "a stored document could not be read: shown empty");
    m_plainText = RichText::plainText(ops.value_or(QJsonArray()));
    if (doc) {
        RichText::decode(ops.value_or(QJsonArray()), doc, m_style);
    }
    Q_EMIT loaded();
}

void RichTextDocumentController::setTextColor(const QColor &color)
{
    if (color == m_textColor)
        return;
    m_textColor = color;
    if (m_handler) {
        m_handler->setTextColor(color);
        m_handler->redraw();
    }
    Q_EMIT textColorChanged();
}

void RichTextDocumentController::setLinkColor(const QColor &color)
{
    if (color == m_style.linkColor)
        return;
    m_style.linkColor = color;
    if (document())
        apply();
    Q_EMIT linkColorChanged();
}

void RichTextDocumentController::setAssetRoot(const QString &root)
{
    if (root == m_assetRoot)
        return;
    m_assetRoot = root;
    if (m_handler) {
        m_handler->setAssetRoot(root);
        apply();
    }
    Q_EMIT assetRootChanged();
}

QString RichTextDocumentController::toJson() const
{
    const QTextDocument *doc = document();
    return doc ? RichText::encodeJson(doc) : RichText::normalizedJson(RichText::parse(m_json).value_or(QJsonArray()));
}

QString RichTextDocumentController::currentPlainText() const
{
    const QTextDocument *doc = document();
    return doc ? RichText::plainText(doc) : m_plainText;
}

QString RichTextDocumentController::linkAt(int position) const
{
    const QTextDocument *doc = document();
    return doc ? RichText::linkAt(doc, position) : QString();
}

bool RichTextDocumentController::isTappableLink(const QString &link)
{
    return RichTextLinks::isTappable(link);
}

QString RichTextDocumentController::embedLookAt(int position) const
{
    const QTextDocument *doc = document();
    if (!doc || !m_handler)
        return {};
    QTextCursor c(const_cast<QTextDocument *>(doc));
    c.setPosition(qBound(0, position + 1, doc->characterCount() - 1));
    if (c.charFormat().objectType() != RichText::EmbedObjectType)
        return {};
    using Look = RichTextEmbedHandler::Look;
    switch (m_handler->lookAt(position)) {
    case Look::Picture: return QStringLiteral("picture");
    case Look::Loading: return QStringLiteral("loading");
    case Look::Placeholder: return QStringLiteral("placeholder");
    case Look::Video: return QStringLiteral("video");
    case Look::TimeStamp: return QStringLiteral("timeStamp");
    case Look::Unknown: break;
    }
    return QStringLiteral("unknown");
}
