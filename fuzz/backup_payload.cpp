// The payload of a backup once opened: it decodes or is refused, and what
// decodes is written back to the same payload.
#include "FuzzTarget.h"

#include "backup/BackupPayload.h"

PINDRA_FUZZ_TARGET(backup_payload, data, size)
{
    pindra::fuzz::ensureApplication();
    const auto decoded = pindra::BackupPayload::decode(pindra::fuzz::bytes(data, size));
    if (!decoded.ok())
        return 0;
    const QByteArray written = decoded->encode();
    const auto again = pindra::BackupPayload::decode(written);
    if (!again.ok() || again->encode() != written || again->history != decoded->history
        || again->excludedBundleIDs != decoded->excludedBundleIDs || again->settings != decoded->settings) {
        fprintf(stderr, "a decoded payload does not survive a save: %s\n", written.left(400).constData());
        abort();
    }
    return 0;
}
