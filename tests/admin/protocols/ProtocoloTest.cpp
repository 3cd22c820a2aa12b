/*
 * Prepares corporate users, tickets and history for the ticket tests and reads the results back.
 * Rows are written by SQL rather than through a form, so a test can start from whatever state it
 * needs. SetUp has to run first, because criaProtocolo falls back on the user key and the fixed
 * clock it sets up.
 */
#include "ProtocoloTest.h"

void ProtocoloTest::SetUp() {
    IveloTest::SetUp();
    // The clock gets the same moment that criaProtocolo uses for a ticket without a date, so such
    // a ticket counts as filed right now.
    setClock(agora);
    idCorporativo = criaUsuarioCorporativo(QStringLiteral("MARIA SOLICITANTE"));
    Local->idUsuarioCorporativo = idCorporativo;
    Local->Nome = QStringLiteral("MARIA SOLICITANTE");
    Local->nmLoja = QStringLiteral("LOJA CENTRO");
}

// The login is built from the new key, for example corp7 for key 7, so two users of the same name
// still get different logins.
int ProtocoloTest::criaUsuarioCorporativo(const QString& nome) {
    const int id = scalar(QStringLiteral("INSERT INTO dbCorporativo.TbgPessoa (nmPessoa) VALUES "
                                         "(:n) RETURNING idPessoa"),
                          {{QStringLiteral("n"), nome}})
                           .toInt();
    exec(QStringLiteral(
                 "INSERT INTO dbCorporativo.SegUsuario (idPessoa, nmLogin) VALUES (:id, :l)"),
         {{QStringLiteral("id"), id}, {QStringLiteral("l"), QStringLiteral("corp%1").arg(id)}});
    return id;
}

// An invalid date becomes agora and a requester of 0 becomes idCorporativo. The number needs a
// second statement because it derives from the key that the insert generates: key 12 gets number
// 5012.
int ProtocoloTest::criaProtocolo(const Protocolo& p) {
    const int id =
            scalar(QStringLiteral("INSERT INTO dbCorporativo.ProProtocolo (dtProtocolo, dsTitulo, "
                                  "dsSolicitacao, idSolicitante, idFilial, idAssunto, "
                                  "idStatusSolicitacao, idStatusProducao, flRejeicaoLida) "
                                  "VALUES (:d, :t, 'Texto da solicitação', :s, 108, 136, :ss, :sp, "
                                  ":l) RETURNING idProtocolo"),
                   {{QStringLiteral("d"), p.quando.isValid() ? p.quando : agora},
                    {QStringLiteral("t"), p.titulo},
                    {QStringLiteral("s"), p.solicitante ? p.solicitante : idCorporativo},
                    {QStringLiteral("ss"), p.solicitacao},
                    {QStringLiteral("sp"), p.producao},
                    {QStringLiteral("l"), p.rejeicaoLida ? 1 : 0}})
                    .toInt();
    // Ticket numbers differ from the keys, so a test cannot mix them up.
    exec(QStringLiteral(
                 "UPDATE dbCorporativo.ProProtocolo SET nnProtocolo = :n WHERE idProtocolo = :id"),
         {{QStringLiteral("n"), 5000 + id}, {QStringLiteral("id"), id}});
    return id;
}

// Without an idEquipamento the parameter is bound to an invalid QVariant.
int ProtocoloTest::criaHistorico(int idProtocolo, const QString& texto, const QDateTime& quando,
                                 int idUsuario, const QVariant& idEquipamento) {
    return scalar(QStringLiteral(
                          "INSERT INTO dbCorporativo.ProHistorico (idProtocolo, dtHistorico, "
                          "dsHistorico, idUsuario, "
                          "idEquipamento) VALUES (:p, :d, :t, :u, :e) RETURNING idHistorico"),
                  {{QStringLiteral("p"), idProtocolo},
                   {QStringLiteral("d"), quando},
                   {QStringLiteral("t"), texto},
                   {QStringLiteral("u"), idUsuario},
                   {QStringLiteral("e"), idEquipamento}})
            .toInt();
}

// A column name cannot be a bound parameter, so it is joined into the text; the key is bound.
QVariant ProtocoloTest::campo(int idProtocolo, const QString& coluna) {
    // Column names are the tests' own constants.
    return scalar(
            QStringLiteral("SELECT ") + coluna +
                    QStringLiteral(" FROM dbCorporativo.ProProtocolo WHERE idProtocolo = :id"),
            {{QStringLiteral("id"), idProtocolo}});
}

// An empty filtro counts the whole table. Otherwise it is the text after WHERE, and valores must
// hold a value for each placeholder in it.
int ProtocoloTest::conta(const QString& tabela, const QString& filtro, Binds valores) {
    QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + tabela;
    if (!filtro.isEmpty()) sql += QStringLiteral(" WHERE ") + filtro;
    return scalar(sql, valores).toInt();
}
