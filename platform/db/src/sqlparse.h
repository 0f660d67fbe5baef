#pragma once
// Bind markers of a statement text: ":name" outside quotes and comments.
#include <QString>
#include <string>
#include <vector>

#include "db/database.h"

namespace db::detail {

enum class Control { None, Commit, Rollback };

struct ParsedSql {
  std::string text;            // UTF-8, each marker replaced by $n
  std::vector<QString> names;  // n-1 -> the marker's first spelling
  Control control = Control::None;  // the whole text is COMMIT or ROLLBACK
};

// A marker is ':' followed by letters, digits or '_' (":1" too); names
// ignore case and a name used twice is one parameter. "::" passes through.
// Skipped: '...' (E'...' with backslashes), "...", $tag$...$tag$, -- and
// (nested) /* */ comments.
KOVARDB_EXPORT ParsedSql parseSql(const QString& sql);

}  // namespace db::detail
