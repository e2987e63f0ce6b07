#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

#include <rapidjson/document.h>

namespace pindra {

// The tools AI applications may call, as they are described to them: an
// array of eight definitions in a fixed order, the same whatever the state
// of the application. Built once; safe to read from any thread.
const rapidjson::Value& toolCatalogue();
// The same array as compact JSON text.
const QByteArray& toolCatalogueJson();

// The tools that change the history; the others only read it.
const QSet<QString>& writeToolNames();

} // namespace pindra
