/*
 * Creates the rows that receivables tests start from and keeps their keys in members, which the
 * helpers bind instead of looking anything up. Sales and duplicatas are plain inserts, and fatura
 * hangs instalments on either through SPItbgFatura. A payment runs from paga through baixa, which
 * takes moment, user and shop, to pagaNa, which chooses between two ways of writing it. The
 * helpers need SetUp to have finished, because the keys start at 0, and derived fixtures call it
 * before adding their own rows.
 */
#pragma once
// A shop charging 2% a month after 5 days of grace, a customer, two payment
// methods and helpers that write sales, duplicatas and their instalments
// through the ledger's procedures. The server clock starts at 25/03/2026 10:00.
#include "IveloTest.h"
#include "platform/db/Currency.h"
#include "platform/db/StoredProc.h"
#include "database/UsuarioConectado.h"
#include "platform/db/ResultSet.h"
#include "receivables/ledger/Carne.h"

#include <QDate>
#include <QDateTime>

class RecebiveisTest : public IveloTest {
protected:
    // The fixed starting moment. It differs only in case from agora(), which asks the database and
    // follows later setClock calls.
    static inline const QDateTime Agora{QDate(2026, 3, 25), QTime(10, 0)};

    void SetUp() override {
        IveloTest::SetUp();
        if (HasFatalFailure()) return;
        setClock(Agora);
        loja = scalar(QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja) VALUES (77, 'LOJA "
                                     "RECEBER') RETURNING idLoja"))
                       .toInt();
        // The interest rule behind the amounts the tests expect. With 60.00 due on 10/03 and the
        // clock on 25/03, 15 days late less 5 of grace leave 10 days: 60.00 x 2% x 10/30 = 0.40.
        const int param = scalar(QStringLiteral("INSERT INTO tbgParametrosEmpresa (qtDiasJuros, "
                                                "vlJuros) VALUES (5, 2) "
                                                "RETURNING idParametrosEmpresa"))
                                  .toInt();
        // Ties the rule to this shop. The column here is idParametroEmpresa, in the singular,
        // while the key it holds is idParametrosEmpresa.
        exec(QStringLiteral("INSERT INTO tbgParametrosEmpresaLoja (idLoja, idParametroEmpresa) "
                            "VALUES (:l, :p)"),
             {{QStringLiteral("l"), loja}, {QStringLiteral("p"), param}});
        cliente = scalar(QStringLiteral("INSERT INTO tbgPessoa (nmPessoa, flPessoaFisica) VALUES "
                                        "('JOANA PAGADORA', 1) RETURNING idPessoa"))
                          .toInt();
        dinheiro = forma(QStringLiteral("DINHEIRO"), 1);
        cartao = forma(QStringLiteral("CARTÃO DÉBITO"), 2);
        // fatura writes instalments with this method and pagaNa settles them with dinheiro, so the
        // method owed and the method paid stay distinct.
        carne = forma(QStringLiteral("CARNÊ"), 3);
    }

    int forma(const QString& nome, int tipo) {
        return scalar(QStringLiteral("INSERT INTO finFormaPagamento (dsFormaPagamento, "
                                     "idTipoVenda) VALUES (:n, :t) RETURNING idFormaPagamento"),
                      {{QStringLiteral("n"), nome}, {QStringLiteral("t"), tipo}})
                .toInt();
    }

    // A sale at the starting moment, with no seller and no instalments. It always goes to loja; a
    // test that needs another shop updates the row afterwards.
    int venda() {
        return scalar(QStringLiteral("INSERT INTO tbgVenda (cdVenda, dtVenda, idPessoa, idLoja) "
                                     "VALUES (nextval('sq_cdvenda'), :d, :p, :l) "
                                     "RETURNING idVenda"),
                      {{QStringLiteral("d"), Agora},
                       {QStringLiteral("p"), cliente},
                       {QStringLiteral("l"), loja}})
                .toInt();
    }

    // Leaves dtEmissao unset; dtRegistro is the starting moment.
    int duplicata() {
        return scalar(QStringLiteral("INSERT INTO finDuplicata (cdDuplicata, dtRegistro, idPessoa, "
                                     "idLoja) "
                                     "VALUES (nextval('sq_cdduplicata'), :d, :p, :l) RETURNING "
                                     "idDuplicata"),
                      {{QStringLiteral("d"), Agora},
                       {QStringLiteral("p"), cliente},
                       {QStringLiteral("l"), loja}})
                .toInt();
    }

    // Sale code followed by "-1", so code 123 gives "123-1", the form in which ConsultaCarne is
    // asked for a sale's booklet.
    QString codigoCarne(int idVenda) {
        return scalar(QStringLiteral("SELECT cdVenda FROM tbgVenda WHERE idVenda = :v"),
                      {{QStringLiteral("v"), idVenda}})
                       .toString() +
               QStringLiteral("-1");
    }

    // An instalment through SPItbgFatura; returns its key.
    int fatura(int idVenda, int idDuplicata, const QString& ref, const QDate& vencimento,
               const QString& valor, const QVariant& prcDesconto = QVariant()) {
        db::StoredProc sp(&conn(), QStringLiteral("SPItbgFatura"));
        // Goes in as null and is read back after ExecProc as the key of the new instalment.
        sp.ParamByName(QStringLiteral("@idFatura")).Value = QVariant();
        // Callers pass 0 for the parent that does not apply, and 0 is turned into null here and
        // for the duplicata.
        sp.ParamByName(QStringLiteral("@idVenda")).Value =
                idVenda > 0 ? QVariant(idVenda) : QVariant();
        sp.ParamByName(QStringLiteral("@idDuplicata")).Value =
                idDuplicata > 0 ? QVariant(idDuplicata) : QVariant();
        sp.ParamByName(QStringLiteral("@idFormaPagamento")).Value = carne;
        sp.ParamByName(QStringLiteral("@cdReferencia")).Value = ref;
        sp.ParamByName(QStringLiteral("@dtVencimento")).Value = vencimento.startOfDay();
        sp.ParamByName(QStringLiteral("@vlFatura")).Value = valor;
        sp.ParamByName(QStringLiteral("@prcDesconto")).Value = prcDesconto;
        sp.ParamByName(QStringLiteral("@idLojaLanca")).Value = loja;
        sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
        sp.ParamByName(QStringLiteral("@nmLoginConectado")).Value = QStringLiteral("caixa1");
        sp.ExecProc();
        // Reports a failure without stopping, so the caller still gets whatever key came back.
        EXPECT_GT(sp.Retorno().toInt(), 0);
        return sp.ParamByName(QStringLiteral("@idFatura")).Value.toInt();
    }

    // The server's clock now (the tests move it).
    QDateTime agora() {
        const QVariant v = scalar(QStringLiteral("SELECT ivelo_now()"));
        // The clock can arrive as a date or as text, depending on the database, and both are
        // accepted.
        return v.typeId() == QMetaType::QDateTime ? v.toDateTime()
                                                  : db::parseIsoDateTime(v.toString());
    }

    // Reads the clock when called, so a test that moves it first gets a payment dated by the new
    // time. The login is the one fatura sends.
    recebiveis::Baixa baixa() {
        recebiveis::Baixa b;
        b.dtPago = agora();
        b.idUsuario = Local->idUsuario;
        b.idLojaBaixa = loja;
        b.nmLogin = QStringLiteral("caixa1");
        return b;
    }

    // Posts one instalment at its face value with cash, as `b` says. One
    // still free of interest goes through the ledger's posting; an overdue one
    // is written as a posting made before interest was charged by the
    // store's rule is held (at its value, no interest, no discount), which
    // the posting today would refuse.
    void pagaNa(const recebiveis::Baixa& b, int idFatura, const QString& valor) {
        recebiveis::ParcelaBaixa p;
        p.idFatura = idFatura;
        Currency::parse(valor, p.vlPago);
        // Read before anything is written, because this interest decides the route. An instalment
        // of 200.00 due on 15/02 has interest on 25/03 and takes the direct update; one due on
        // 10/04 has none and goes through BaixaParcelas.
        const Currency juros = Currency::fromVariant(
                scalar(QStringLiteral("SELECT vlMulta FROM vwFaturaCarne WHERE idFatura = :f"),
                       {{QStringLiteral("f"), idFatura}}));
        if (juros == Currency()) {
            recebiveis::BaixaParcelas(conn(), b, {p}, dinheiro, QString());
            return;
        }
        db::Params v;
        v.ParamByName(QStringLiteral("m")).Value = dinheiro;
        v.ParamByName(QStringLiteral("d")).Value = b.dtPago;
        v.ParamByName(QStringLiteral("v")).Value = p.vlPago.toVariant();
        v.ParamByName(QStringLiteral("u")).Value = b.idUsuario;
        v.ParamByName(QStringLiteral("l")).Value = b.idLojaBaixa;
        v.ParamByName(QStringLiteral("f")).Value = idFatura;
        // The WHERE matches only an instalment that is unpaid and not excluded. Paying one twice
        // changes 0 rows, and the exception then stops the test instead of letting it go on with a
        // payment that never happened.
        if (database::ExecutaAuditado(
                    conn(), b.nmLogin,
                    QStringLiteral("UPDATE tbgFatura SET idFormaPagamentoBaixa = :m, dtPago = :d, "
                                   "vlPago = :v, idUsuario = :u, "
                                   "idLojaBaixa = :l, dtRegistroBaixa = :d WHERE idFatura = :f AND "
                                   "vlPago IS NULL "
                                   "AND flExcluida = 0"),
                    v) != 1)
            throw std::runtime_error("A parcela não está mais em aberto.");
    }

    // Posts one instalment at its face value with cash.
    void paga(int idFatura, const QString& valor) { pagaNa(baixa(), idFatura, valor); }

    // Reads the stored band; nothing is computed here.
    int banda(int idVenda) {
        return scalar(QStringLiteral("SELECT idStatusAdimplencia FROM tbgVenda WHERE idVenda = :v"),
                      {{QStringLiteral("v"), idVenda}})
                .toInt();
    }

    // Keys filled by SetUp; 0 means not created yet.
    int loja = 0, cliente = 0, dinheiro = 0, cartao = 0, carne = 0;
};
