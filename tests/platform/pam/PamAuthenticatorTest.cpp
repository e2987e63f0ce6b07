// The password check through real PAM, with pam_wrapper standing in for the
// system's configuration: a private service folder whose service asks
// pam_matrix, which knows one password for the current user. main() writes
// both files and runs the cases again in a child with the wrapper preloaded.

#include "platform/linux/PamAuthenticator.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/wait.h>
#include <unistd.h>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

// The same name serves as the file name in the service folder, as the last field of the password
// line and as the service the authenticator asks for; all three have to agree.
const QString service = u"pindra-test"_s;
const QString rightPassword = u"correct hörse battery"_s;

// What the dialog would answer, recorded.
struct ScriptedPrompt {
    // No value means the dialog was cancelled, while an empty string is an answer with an empty
    // password.
    std::optional<QString> answer;
    int answerCount = 1;
    QStringList reasons = {};

    PasswordQuestion question()
    {
        // The reply comes at once, from inside the question. The function keeps a pointer to this
        // prompt, so the prompt has to outlive the authenticator that asks it.
        return [this](const QString& reason, std::function<void(std::optional<QString>)> reply) {
            reasons << reason;
            for (int i = 0; i < answerCount; ++i)
                reply(answer);
        };
    }
};

// The status stays empty until the callback has run, and calls shows whether it ran more than
// once.
struct Outcome {
    int calls = 0;
    std::optional<Status> status;
    bool onMainThread = false;
};

Outcome authenticate(Authenticator& authenticator)
{
    // The callback shares ownership, so a call that comes after the wait has ended still writes to
    // live memory.
    auto outcome = std::make_shared<Outcome>();
    authenticator.authenticate(u"open “Work”"_s, [outcome](Status status) {
        ++outcome->calls;
        outcome->status = std::move(status);
        outcome->onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    // A wrong password costs PAM's delay; give any late second call a chance.
    EXPECT_TRUE(QTest::qWaitFor([&] { return outcome->calls > 0; }, 20000)) << "done never ran";
    QTest::qWait(50);
    return *outcome;
}

// A callback that never ran gives -1, so it cannot pass for the 0 of success.
int errorCode(const Outcome& outcome)
{
    if (!outcome.status)
        return -1;
    return outcome.status->ok() ? 0 : outcome.status->error().code;
}

TEST(PamAuthenticatorTest, RightPasswordIsAccepted)
{
    ScriptedPrompt prompt{rightPassword};
    PamAuthenticator authenticator(prompt.question(), service);
    ASSERT_TRUE(authenticator.isAvailable());

    const Outcome outcome = authenticate(authenticator);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(errorCode(outcome), 0);
    EXPECT_TRUE(outcome.onMainThread);
    EXPECT_EQ(prompt.reasons, QStringList{u"open “Work”"_s});
}

TEST(PamAuthenticatorTest, WrongPasswordFails)
{
    // A plain o for the ö, an empty password and one extra space at the end: nothing may be folded
    // or trimmed before the comparison.
    for (const QString& wrong : {u"correct horse battery"_s, QString(), rightPassword + u' '}) {
        ScriptedPrompt prompt{wrong};
        PamAuthenticator authenticator(prompt.question(), service);
        const Outcome outcome = authenticate(authenticator);
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_EQ(errorCode(outcome), Authenticator::failed) << wrong.toStdString();
        EXPECT_TRUE(outcome.onMainThread);
    }
}

TEST(PamAuthenticatorTest, CancelledPromptIsCancelled)
{
    ScriptedPrompt prompt{std::nullopt};
    PamAuthenticator authenticator(prompt.question(), service);
    const Outcome outcome = authenticate(authenticator);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(errorCode(outcome), Authenticator::cancelled);
}

TEST(PamAuthenticatorTest, OnlyTheFirstAnswerCounts)
{
    // The dialog replies three times with the right password, and the outcome must still be
    // reported once.
    ScriptedPrompt prompt{rightPassword, 3};
    PamAuthenticator authenticator(prompt.question(), service);
    const Outcome outcome = authenticate(authenticator);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(errorCode(outcome), 0);
}

TEST(PamAuthenticatorTest, MissingServiceIsUnavailable)
{
    ScriptedPrompt prompt{rightPassword};
    PamAuthenticator authenticator(prompt.question(), u"pindra-no-such-service"_s);
    EXPECT_FALSE(authenticator.isAvailable());
    // Even without a service the callback has to run once, with its own error code and before any
    // question is put.
    const Outcome outcome = authenticate(authenticator);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(errorCode(outcome), Authenticator::unavailable);
    EXPECT_TRUE(prompt.reasons.isEmpty()) << "asked for a password that cannot be checked";
}

TEST(PamAuthenticatorTest, UnknownAccountCannotBeChecked)
{
    ScriptedPrompt prompt{rightPassword};
    // The password file has a line for the current user only. The case rules out success without
    // fixing which error is reported.
    PamAuthenticator authenticator(prompt.question(), service, u"pindra-nobody"_s);
    EXPECT_NE(errorCode(authenticate(authenticator)), 0);
}

} // namespace
} // namespace pindra

namespace {

bool wrapperIsLoaded()
{
    // The loader only warns when a preloaded library cannot be loaded and starts the program
    // anyway, so the mappings are searched for it.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libpam_wrapper");
}

// Writes the service and password files, then runs the cases in a child
// that has pam_wrapper preloaded.
int runUnderPamWrapper(int argc, char** argv)
{
    // The folder is removed when this object goes, which is after the wait for the child that
    // reads the files.
    QTemporaryDir dir;
    const QString user = pindra::PamAuthenticator::currentUser();
    if (!dir.isValid() || user.isEmpty() || !QDir().mkpath(dir.filePath(QStringLiteral("services")))) {
        fprintf(stderr, "Cannot set up the PAM test folder\n");
        return 1;
    }
    const QString passdb = dir.filePath(QStringLiteral("passdb"));
    QFile db(passdb);
    QFile serviceFile(dir.filePath(QStringLiteral("services/") + pindra::service));
    if (!db.open(QIODevice::WriteOnly) || !serviceFile.open(QIODevice::WriteOnly)) {
        fprintf(stderr, "Cannot write the PAM test files\n");
        return 1;
    }
    // One line of the form user:correct hörse battery:pindra-test. Closing the file writes it out
    // before the child needs it.
    db.write((user + u':' + pindra::rightPassword + u':' + pindra::service + u'\n').toUtf8());
    db.close();
    // "verbose" adds the module's messages to the conversation.
    const QByteArray module = PINDRA_PAM_MATRIX;
    serviceFile.write("auth required " + module + " passdb=" + passdb.toUtf8() + " verbose\n");
    serviceFile.write("account required " + module + " passdb=" + passdb.toUtf8() + "\n");
    serviceFile.close();

    // LD_PRELOAD takes effect only when a program starts, hence the exec below. PAM_WRAPPER also
    // tells main() that it is running in the child.
    qputenv("LD_PRELOAD", PINDRA_PAM_WRAPPER);
    qputenv("PAM_WRAPPER", "1");
    qputenv("PAM_WRAPPER_SERVICE_DIR", dir.filePath(QStringLiteral("services")).toLocal8Bit());
    // Text still in the buffer is written now, so that it comes ahead of the child's output.
    fflush(stdout);
    const pid_t child = ::fork();
    // Neither execv nor _exit runs destructors, so the child leaves the temporary folder alone.
    // The unchanged argv carries test filters over to the second run.
    if (child == 0) {
        ::execv("/proc/self/exe", argv);
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return 1;
    Q_UNUSED(argc);
    // A child ended by a signal has no exit code and counts as a failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // The first run has no PAM_WRAPPER set and only prepares the child; the cases run in the
    // second.
    if (qEnvironmentVariableIsEmpty("PAM_WRAPPER"))
        return runUnderPamWrapper(argc, argv);
    // Without the wrapper the cases would ask the system's own PAM configuration, so the run stops
    // here.
    if (!wrapperIsLoaded()) {
        fprintf(stderr, "pam_wrapper is not loaded (is libpam-wrapper installed?)\n");
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
