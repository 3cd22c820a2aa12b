#pragma once
// The PostgreSQL client library, loaded when the first PostgreSQL connection
// opens (see platform/os/BibliotecaDinamica.h): a shop on the embedded
// database never loads it, and the program's start-up does not load it and
// the libraries it depends on. Qt's PostgreSQL driver loads the same library
// for the connection itself. The calls below read as libpq's own; each goes
// through the table of the loaded library, which a PostgreSQL connection
// loads before it makes any (opening one throws DbError naming the missing
// library otherwise).
#include <libpq-fe.h>

namespace db::detail {

struct PqApi {
    ConnStatusType (*status)(const PGconn*);
    char* (*errorMessage)(const PGconn*);
    PGresult* (*exec)(PGconn*, const char*);
    PGresult* (*execParams)(PGconn*, const char*, int, const Oid*, const char* const*, const int*,
                            const int*, int);
    int (*sendQueryParams)(PGconn*, const char*, int, const Oid*, const char* const*, const int*,
                           const int*, int);
    PGresult* (*prepare)(PGconn*, const char*, const char*, int, const Oid*);
    PGresult* (*execPrepared)(PGconn*, const char*, int, const char* const*, const int*, const int*,
                              int);
    int (*sendPrepare)(PGconn*, const char*, const char*, int, const Oid*);
    int (*sendQueryPrepared)(PGconn*, const char*, int, const char* const*, const int*, const int*,
                             int);
    PGTransactionStatusType (*transactionStatus)(const PGconn*);
    PGresult* (*getResult)(PGconn*);
    int (*enterPipelineMode)(PGconn*);
    int (*exitPipelineMode)(PGconn*);
    int (*pipelineSync)(PGconn*);
    void (*clear)(PGresult*);
    ExecStatusType (*resultStatus)(const PGresult*);
    char* (*resultErrorField)(const PGresult*, int);
    char* (*cmdTuples)(PGresult*);
    int (*nfields)(const PGresult*);
    int (*ntuples)(const PGresult*);
    char* (*fname)(const PGresult*, int);
    Oid (*ftype)(const PGresult*, int);
    int (*getisnull)(const PGresult*, int, int);
    char* (*getvalue)(const PGresult*, int, int);
    int (*getlength)(const PGresult*, int, int);
    unsigned char* (*unescapeBytea)(const unsigned char*, size_t*);
    void (*freemem)(void*);
};

// Loads the library once (a PostgreSQL backend does, before its first
// call); throws DbError (ConnectionLost) naming it when it cannot be loaded.
void carregaLibPq();
// The loaded library's table: read with no check, as the calls run per
// cell of every result.
extern const PqApi* pq;

} // namespace db::detail

#define PQstatus(...) ::db::detail::pq->status(__VA_ARGS__)
#define PQerrorMessage(...) ::db::detail::pq->errorMessage(__VA_ARGS__)
#define PQexec(...) ::db::detail::pq->exec(__VA_ARGS__)
#define PQexecParams(...) ::db::detail::pq->execParams(__VA_ARGS__)
#define PQsendQueryParams(...) ::db::detail::pq->sendQueryParams(__VA_ARGS__)
#define PQprepare(...) ::db::detail::pq->prepare(__VA_ARGS__)
#define PQexecPrepared(...) ::db::detail::pq->execPrepared(__VA_ARGS__)
#define PQsendPrepare(...) ::db::detail::pq->sendPrepare(__VA_ARGS__)
#define PQsendQueryPrepared(...) ::db::detail::pq->sendQueryPrepared(__VA_ARGS__)
#define PQtransactionStatus(...) ::db::detail::pq->transactionStatus(__VA_ARGS__)
#define PQgetResult(...) ::db::detail::pq->getResult(__VA_ARGS__)
#define PQenterPipelineMode(...) ::db::detail::pq->enterPipelineMode(__VA_ARGS__)
#define PQexitPipelineMode(...) ::db::detail::pq->exitPipelineMode(__VA_ARGS__)
#define PQpipelineSync(...) ::db::detail::pq->pipelineSync(__VA_ARGS__)
#define PQclear(...) ::db::detail::pq->clear(__VA_ARGS__)
#define PQresultStatus(...) ::db::detail::pq->resultStatus(__VA_ARGS__)
#define PQresultErrorField(...) ::db::detail::pq->resultErrorField(__VA_ARGS__)
#define PQcmdTuples(...) ::db::detail::pq->cmdTuples(__VA_ARGS__)
#define PQnfields(...) ::db::detail::pq->nfields(__VA_ARGS__)
#define PQntuples(...) ::db::detail::pq->ntuples(__VA_ARGS__)
#define PQfname(...) ::db::detail::pq->fname(__VA_ARGS__)
#define PQftype(...) ::db::detail::pq->ftype(__VA_ARGS__)
#define PQgetisnull(...) ::db::detail::pq->getisnull(__VA_ARGS__)
#define PQgetvalue(...) ::db::detail::pq->getvalue(__VA_ARGS__)
#define PQgetlength(...) ::db::detail::pq->getlength(__VA_ARGS__)
#define PQunescapeBytea(...) ::db::detail::pq->unescapeBytea(__VA_ARGS__)
#define PQfreemem(...) ::db::detail::pq->freemem(__VA_ARGS__)
