#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

// What the data-source name dialog shows and whom it answers: its title, the text it starts with, and the
// check of "queding" (true closes the dialog). It lives as long as its dialog.
class NameInputRequest : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the controllers")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString initialText READ initialText CONSTANT)
    Q_PROPERTY(int maxLength READ maxLength CONSTANT)
    // The field's hint; empty for the name hint.
    Q_PROPERTY(QString hint READ hint CONSTANT)

public:
    using Confirm = std::function<bool(const QString &)>;

    NameInputRequest(QString title, QString initialText, int maxLength, Confirm confirm, QObject *parent = nullptr)
        : QObject(parent)
        , m_title(std::move(title))
        , m_initialText(std::move(initialText))
        , m_maxLength(maxLength)
        , m_confirm(std::move(confirm))
    {
    }

    QString title() const { return m_title; }
    QString initialText() const { return m_initialText; }
    int maxLength() const { return m_maxLength; }
    QString hint() const { return m_hint; }
    void setHint(const QString &hint) { m_hint = hint; }

    Q_INVOKABLE bool confirm(const QString &text) { return m_confirm ? m_confirm(text) : true; }

    // Shows the name dialog for `owner` (closed with it); the request is deleted with its dialog.
    static int show(QObject *owner, const QString &title, const QString &initialText, int maxLength, Confirm confirm,
                    const QString &hint = {});

private:
    QString m_title;
    QString m_initialText;
    int m_maxLength;
    QString m_hint;
    Confirm m_confirm;
};
