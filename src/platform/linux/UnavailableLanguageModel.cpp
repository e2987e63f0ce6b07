#include "platform/linux/UnavailableLanguageModel.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace pindra {

void UnavailableLanguageModel::respond(const QString&, const QString&, Completion done)
{
    Error error{QString::fromLatin1(kErrorDomain), kNoModelCode,
                QStringLiteral("There is no on-device language model on this system.")};
    // Answers always arrive later on the main thread, as a real model's would.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [done = std::move(done), error] { done(error); }, Qt::QueuedConnection);
}

std::unique_ptr<LanguageModel> makeLanguageModel()
{
    return std::make_unique<UnavailableLanguageModel>();
}

} // namespace pindra
