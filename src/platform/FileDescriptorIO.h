#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <sys/types.h>

namespace pindra {

// Reads `count` bytes into `into`, going on after short reads and
// interruptions. Returns the bytes read: `count`, fewer when the file ended
// first, or -1 on an error (errno tells which).
qsizetype readFully(int fd, char* into, qsizetype count);

// Reads `count` bytes at `offset` without moving the file's position, so
// several threads can share the descriptor. False on an error or an early end.
bool readFullyAt(int fd, char* into, qsizetype count, off_t offset);

// Writes every byte, going on after short writes and interruptions; a socket
// whose peer has gone gives false, never a broken-pipe signal. On false,
// errno tells why.
bool writeAll(int fd, QByteArrayView data);

} // namespace pindra
