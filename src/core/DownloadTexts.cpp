// The texts of downloads that refuse what they should not take.
#include "core/DownloadTexts.h"
#include "core/UpdateTexts.h"

namespace menu::core::texts {

namespace {

// A label holds a few lines: a value from outside is shown up to a length.
QString shortened(const QString &value)
{
    return value.size() > 70 ? value.left(70) + QStringLiteral("...") : value;
}

} // namespace

QString statusNotAFile(std::int32_t code)
{
    return QStringLiteral("Server neposlal súbor (%1)!").arg(code);
}

QString emptyFile()
{
    return QStringLiteral("Server poslal prázdny súbor!");
}

QString announcedLengthInvalid(qint64 length)
{
    return QStringLiteral("Ohlásená dĺžka súboru %1 B nie je platná!").arg(length);
}

QString announcedHashInvalid(const QString &hash)
{
    return QStringLiteral("Ohlásený kontrolný súčet SHA-256 '%1' nie je platný!")
        .arg(shortened(hash));
}

QString fileTooLarge(qint64 length, qint64 limit)
{
    return QStringLiteral("Súbor má %1 B, povolených je najviac %2 B!").arg(length).arg(limit);
}

QString fileTooLarge(qint64 limit)
{
    return QStringLiteral("Súbor je väčší ako povolených %1 B!").arg(limit);
}

QString fileLengthWrong(qint64 length, qint64 announced)
{
    return QStringLiteral("Súbor má %1 B namiesto ohlásených %2 B!").arg(length).arg(announced);
}

QString fileLongerThanAnnounced(qint64 received, qint64 announced)
{
    return QStringLiteral("Súbor je dlhší ako ohlásených %1 B, prišlo už %2 B!")
        .arg(announced)
        .arg(received);
}

QString fileHashWrong(const QString &sha256, const QString &announced)
{
    return QStringLiteral("Kontrolný súčet SHA-256 súboru je %1 namiesto ohláseného %2!")
        .arg(sha256, announced);
}

QString headerTooLong(qint64 limit)
{
    return QStringLiteral("Hlavička odpovede servera je dlhšia ako %1 B.").arg(limit);
}

QString transferTooSlow(qint64 bytes, const QString &seconds, qint64 minRate)
{
    return QStringLiteral("Sťahovanie je príliš pomalé: za %1 s prišlo %2 B, potrebných je "
                          "aspoň %3 B za sekundu.")
        .arg(seconds)
        .arg(bytes)
        .arg(minRate);
}

QString transferTooLong(const QString &seconds)
{
    return QStringLiteral("Sťahovanie trvalo dlhšie ako povolených %1 s, a preto sa prerušilo.")
        .arg(seconds);
}

QString certificateRejected()
{
    return QStringLiteral("Certifikát servera nie je dôveryhodný!");
}

QString certificateRejectedHint(const QString &reason)
{
    return certificateRejected() +
           QStringLiteral("\r\rAk sieť vašej organizácie kontroluje zabezpečené spojenia "
                          "(inšpekcia TLS), správca siete musí povoliť server aktualizácií.\r\r") +
           reason;
}

QString secureConnectionFailed()
{
    return QStringLiteral("Zabezpečené spojenie so serverom sa nepodarilo nadviazať!");
}

QString secureConnectionFailedHint(const QString &reason)
{
    return secureConnectionFailed() + QStringLiteral("\r\r") + reason;
}

QString nameNotResolved(const QString &host)
{
    return QStringLiteral("Názov servera %1 sa nepodarilo nájsť (DNS)!").arg(shortened(host));
}

QString nameNotResolvedHint(const QString &host, const QString &reason)
{
    return nameNotResolved(host) +
           QStringLiteral("\r\rSkontrolujte pripojenie k sieti a jej nastavenie DNS.\r\r") + reason;
}

QString serverUnreachableHint(const QString &reason)
{
    return httpResult(500) +
           QStringLiteral("\r\rServer spojenie odmietol alebo v čase neodpovedal.\r\r") + reason;
}

QString proxyRefused()
{
    return QStringLiteral("Proxy server odmietol spojenie so serverom!");
}

QString proxyRefusedHint(const QString &reason)
{
    return proxyRefused() + QStringLiteral("\r\r") + reason;
}

QString proxyWantsCredentials()
{
    return QStringLiteral("Proxy server žiada prihlásenie (407)!");
}

QString proxyWantsCredentialsHint(const QString &reason)
{
    return proxyWantsCredentials() +
           QStringLiteral(
               "\rMeno a heslo pre proxy server patria do jeho adresy v premennej "
               "prostredia (http://meno:heslo@server:port), nikdy nie do menu.ini.\r\r") +
           reason;
}

} // namespace menu::core::texts
