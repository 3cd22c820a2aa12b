#pragma once
#include "platform/db/Connection.h"

namespace database {

// What the objects of a PostgreSQL database carry besides their definition:
// owner, grants and comments (of the object and of its columns). A migration
// that drops a view or a table and creates it again (to change a column type
// under it, to rebuild it) would otherwise leave the new object owned by
// whoever ran the upgrade, readable by nobody else, without its comment.
//
// The migration runner calls both around every migration, inside the
// migration's transaction: what a migration drops and leaves again under the
// same schema and name (created anew, or a copy renamed into its place) gets
// back its owner, its grants and its comments, so
// no migration has to do anything for it. What the migration itself sets on
// the new object stands: grants are only added, and the owner and comments
// are given back only where the new object still has the default (owned by
// the user running the upgrade, no comment). Views, tables, materialized
// views, sequences and foreign tables are covered. Nothing happens on SQLite,
// which has no owners, grants or comments.
void rememberObjectPrivileges(db::Connection& conn);
void restoreObjectPrivileges(db::Connection& conn);

} // namespace database
