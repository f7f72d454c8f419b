/*
 * Reads a connection file's bytes, at most MaximumReadSize, and turns them into a SessionRequest
 * that starts in GOTO mode. TokenReader splits the bytes into blank-separated tokens, and Parse
 * takes them in a fixed order: address, camera, time, date, override, user name, password, caption
 * and action. Reading stops at the first missing token or at a number field that does not read,
 * leaving the later fields empty. Without an address the file is Malformed; otherwise it is Read
 * with whatever came before the stop, and Read wraps Parse with the file checks and the logging.
 */
#include "session/ConnectionFile.h"

#include "diagnostics/DebugLog.h"

#include <QFile>
#include <QFileInfo>
#include <optional>
#include <type_traits>

namespace {

// Splits off one token at a time: a run of non-blank characters, any white space between tokens.
class TokenReader
{
public:
    // The view does not own the bytes: the caller's buffer must outlive the reader.
    explicit TokenReader(QByteArrayView contents) : m_contents(contents) {}

    // Returns nullopt once only blanks remain; each token is decoded as UTF-8 on its own.
    std::optional<QString> next()
    {
        while (m_position < m_contents.size() && IsBlank(m_contents.at(m_position)))
            ++m_position;
        if (m_position >= m_contents.size())
            return std::nullopt;
        const qsizetype start = m_position;
        while (m_position < m_contents.size() && !IsBlank(m_contents.at(m_position)))
            ++m_position;
        return QString::fromUtf8(m_contents.sliced(start, m_position - start));
    }

private:
    // The six C white-space characters, tested per byte; any other byte, including one of a
    // multibyte UTF-8 character, belongs to a token.
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

    QByteArrayView m_contents;
    qsizetype m_position = 0;
};

} // namespace

ConnectionFile ConnectionFile::Read(const QString& path)
{
    ConnectionFile file;
    QFile source(path);
    // A directory or missing path fails isFile before open is tried, and the file is returned as
    // constructed.
    if (!QFileInfo(path).isFile() || !source.open(QIODevice::ReadOnly)) {
        WriteDebugLine(Diagnostics::General, QStringLiteral("Connection file cannot be opened : ") + path);
        return file;
    }
    // When bytes remain after the limit they are dropped and logged, and the first MaximumReadSize
    // bytes are still parsed.
    const QByteArray contents = source.read(MaximumReadSize);
    if (!source.atEnd())
        WriteDebugLine(
            Diagnostics::BoundsCheck,
            QStringLiteral("Connection file too long - only the first %1 bytes read : ").arg(MaximumReadSize) + path);
    file = Parse(contents);
    if (file.m_status == Status::Malformed)
        WriteDebugLine(Diagnostics::General, QStringLiteral("Connection file holds no address : ") + path);
    return file;
}

ConnectionFile ConnectionFile::Parse(QByteArrayView contents)
{
    ConnectionFile file;
    SessionRequest& request = file.m_request;
    // Caps the input again, so a caller handing Parse more bytes directly gets the same limit as
    // Read.
    TokenReader tokens(contents.first(qMin(contents.size(), MaximumReadSize)));

    // Each token is cut to its field's limit; false when no token is left, which stops the chain
    // below.
    const auto text = [&](QString& field, int limit) {
        const std::optional<QString> token = tokens.next();
        if (token)
            field = SessionText::Bounded(*token, limit);
        return token.has_value();
    };
    // A token that is not a number ends the reading: the fields after it stay empty, as if missing.
    const auto integer = [&](auto& field) {
        const std::optional<QString> token = tokens.next();
        if (!token)
            return false;
        bool ok = false;
        const int value = token->toInt(&ok, 10);
        if (!ok) {
            WriteDebugLine(Diagnostics::BoundsCheck,
                           QStringLiteral("Connection file : a number was expected - the rest is ignored"));
            return false;
        }
        // Converted to the field's own type, so one lambda serves both camera and overrideSession.
        field = std::remove_reference_t<decltype(field)>(value);
        return true;
    };

    // A file holding only blanks gives no address token and is Malformed, with every other field
    // left empty.
    if (!text(request.address, SessionRequest::AddressLimit) || request.address.isEmpty()) {
        file.m_status = Status::Malformed;
        return file;
    }
    // Each field is read only when every field before it was.
    (void)(integer(request.camera) && text(request.gotoTime, SessionRequest::GotoTextLimit) &&
           text(request.gotoDate, SessionRequest::GotoTextLimit) && integer(request.overrideSession) &&
           text(request.userName, SessionRequest::CredentialLimit) &&
           text(request.password, SessionRequest::CredentialLimit) &&
           text(request.customCaption, SessionRequest::CustomCaptionLimit) &&
           text(request.customAction, SessionRequest::CustomActionLimit));

    // Every file that has an address starts in GOTO mode, however many fields it holds.
    request.mode = SessionRequest::ConnectModeGoto;
    request.connectionFileStart = true;
    // Credentials count only as a pair; a user name without a password is kept but not flagged.
    request.connectionFileCredentials = !request.userName.isEmpty() && !request.password.isEmpty();
    request.customButtonDefined = !request.customCaption.isEmpty();
    file.m_status = Status::Read;
    return file;
}

// The extension is matched in any case, unlike FindConnectionFile; a directory whose name ends in
// ".qxv" is refused by isFile.
bool ConnectionFile::IsDroppable(const QString& path)
{
    const QFileInfo info(path);
    return path.toLower().endsWith(QLatin1String(".qxv")) && info.isFile();
}
