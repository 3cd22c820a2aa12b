// Receivables controls: reversals and waiver decisions written whole or not
// at all with the right users recorded, no self-approval, collection areas
// saved with their stores and cities, and corrections audited with the
// acting login.
#include "MesmasLinhas.h"
#include "PlanoConsulta.h"
#include "RecebiveisTest.h"
#include "core/ModalResult.h"
#include "platform/ui/TButtonedEdit.h"
#include "receivables/cashdesk/Correcoes.h"
#include "receivables/cashdesk/Estorno.h"
#include "receivables/cashdesk/ufrmAlterarFaturas.h"
#include "receivables/cashdesk/ufrmAlterarFormaPagamento.h"
#include "receivables/cashdesk/ufrmEstornoFatura.h"
#include "receivables/cashdesk/ufrmLocalizaFaturas.h"
#include "receivables/collection/Dispensas.h"
#include "receivables/collection/ufrmCadAreaCobranca.h"
#include "receivables/collection/ufrmCadDispensa.h"
#include "receivables/collection/ufrmImpDispensas.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTreeWidget>
#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

namespace recebiveis {
namespace {

// Tests the operations that undo, waive or correct instalments, through their forms and by calling
// the functions underneath, then reads the tables back to see what was written. The acting user is
// shared state in Local: usuario() creates a user, logs him in and leaves him current, so the
// order of logins decides who is recorded as cashier, requester or approver. Replies to message
// boxes are queued in dialogs before the action that shows them. A null vlPago means the
// instalment is open, while zero means it was settled without payment.
class Controles : public RecebiveisTest {
protected:
    // The base runs first because it provides loja. A fatal failure in it only returns from its
    // own body, so it is checked before going on. Tests start logged in as a user without any
    // rights.
    void SetUp() override {
        RecebiveisTest::SetUp();
        if (HasFatalFailure()) return;
        Local->idLoja = loja;
        usuario({}, QStringLiteral("OPERADOR"));
    }

    // Logs in a new user of the store with these rights; returns his key.
    int usuario(const QList<int>& codigos, const QString& nome) {
        // Changes the current user as a side effect, so a test that needs an earlier user must
        // keep the key returned for him.
        logaCom(codigos, nome);
        // The login name is read back from the table because the audit checks compare against
        // exactly this text.
        Local->nmLogin =
                scalar(QStringLiteral("SELECT nmLogin FROM segUsuario WHERE idPessoa = :u"),
                       {{QStringLiteral("u"), Local->idUsuario}})
                        .toString();
        // Without this link the store would not count as one of the user's, and the waiver report
        // goes by that.
        exec(QStringLiteral("INSERT INTO segUsuarioLoja (idPessoa, idLoja) VALUES (:u, :l)"),
             {{QStringLiteral("u"), Local->idUsuario}, {QStringLiteral("l"), loja}});
        return Local->idUsuario;
    }

    // Posts at face value in the name of the logged-in user.
    void pagaComo(int idFatura, const QString& valor) {
        // Starts from the fixture's posting and replaces only its user and login, so that a later
        // reversal has a known cashier to record.
        Baixa b = baixa();
        b.idUsuario = Local->idUsuario;
        b.nmLogin = Local->nmLogin;
        pagaNa(b, idFatura, valor);
    }

    QVariant campo(int idFatura, const QString& coluna) {
        // A column name cannot be a bound parameter, so it is placed into the text; callers pass
        // fixed names. The key itself is bound.
        return scalar(QStringLiteral("SELECT %1 FROM tbgFatura WHERE idFatura = :f").arg(coluna),
                      {{QStringLiteral("f"), idFatura}});
    }
    // Gives 0 when the value is null, as toInt() does for an invalid variant.
    int conta(const QString& sql, Binds b = {}) { return scalar(sql, b).toInt(); }

    // Inserts a new reason at each call, so two requests do not share one. A form test must call
    // it before it builds the form, to find the reason in the list.
    int motivo() {
        return scalar(QStringLiteral("INSERT INTO finMotivoDispensa (nmMotivo) VALUES ('CLIENTE "
                                     "FALECIDO') RETURNING idMotivo"))
                .toInt();
    }

    // A request by the logged-in user over these instalments; returns its key.
    int dispensa(int idVenda, const QList<int>& faturas) {
        // Writes a request straight through the stored procedures, without the form, so that tests
        // of the decision do not depend on the entry screen.
        db::StoredProc sp(&conn(), QStringLiteral("SPIfinDispensa"));
        // Key and code go in as null; the key of the new request comes back as the procedure's
        // return value.
        sp.ParamByName(QStringLiteral("@idDispensa")).Value = QVariant();
        sp.ParamByName(QStringLiteral("@cdDispensa")).Value = QVariant();
        sp.ParamByName(QStringLiteral("@dsObservacao")).Value =
                QStringLiteral("Cliente faleceu em fevereiro");
        sp.ParamByName(QStringLiteral("@idVenda")).Value = idVenda;
        // A request belongs to a sale or to a duplicata. This helper makes the first kind, so the
        // duplicata stays null.
        sp.ParamByName(QStringLiteral("@idDuplicata")).Value = QVariant();
        sp.ParamByName(QStringLiteral("@idMotivo")).Value = motivo();
        // Whoever is in Local at this moment becomes the requester, and it is he who may not
        // decide the request later.
        sp.ParamByName(QStringLiteral("@idUsuarioSolicita")).Value = Local->idUsuario;
        sp.ParamByName(QStringLiteral("@idLoja")).Value = loja;
        sp.ExecProc();
        const int id = sp.Retorno().toInt();
        EXPECT_GT(id, 0);
        // One row links each instalment to the request. An empty list is allowed and gives a
        // request without instalments.
        for (int f : faturas) {
            db::StoredProc l(&conn(), QStringLiteral("SPIfinFaturaDispensa"));
            l.ParamByName(QStringLiteral("@idDispensa")).Value = id;
            l.ParamByName(QStringLiteral("@idFatura")).Value = f;
            l.ExecProc();
            EXPECT_EQ(l.Retorno().toInt(), 1);
        }
        return id;
    }
};

// Two users take part: the first posts both payments, the second reverses one. The reversal must
// name each in his own place.
TEST_F(Controles, AReversalReopensTheInstalmentsAndRecordsWhoHadPostedThem) {
    const int caixa = usuario({}, QStringLiteral("CAIXA QUE RECEBEU"));
    const int d = duplicata();
    const int f1 = fatura(0, d, QStringLiteral("1/2"), QDate(2026, 3, 10), QStringLiteral("50.00"));
    const int f2 = fatura(0, d, QStringLiteral("2/2"), QDate(2026, 4, 10), QStringLiteral("50.00"));
    pagaComo(f1, QStringLiteral("50.00"));
    pagaComo(f2, QStringLiteral("50.00"));
    const int supervisor = usuario({}, QStringLiteral("SUPERVISOR"));

    TfrmEstornoFatura f;
    // The first argument says what the key belongs to: false for a duplicata, true for a sale.
    f.Carrega(false, d);
    ASSERT_EQ(f.lsvFaturas->topLevelItemCount(), 2);
    EXPECT_EQ(f.lsvFaturas->topLevelItem(0)->text(6).contains(QStringLiteral("CAIXA QUE RECEBEU")),
              true)
            << "the user who posted it, not the duplicata's";
    // Only the first of the two is ticked, so the second shows that unticked lines keep their
    // payment.
    f.lsvFaturas->topLevelItem(0)->setCheckState(0, Qt::Checked);
    f.mmoMotivo->setPlainText(QStringLiteral("Pagamento lançado em duplicidade"));
    dialogs->answer(mrOk, QStringLiteral("Estornar realizado com sucesso!"));
    f.btnConfirmaClick();
    dialogs->verifyConsumed();
    EXPECT_TRUE(campo(f1, QStringLiteral("vlPago")).isNull());
    EXPECT_FALSE(campo(f2, QStringLiteral("vlPago")).isNull());
    // The query needs no filter because this test makes a single reversal. Its user is the one
    // logged in now, not the one who took the money.
    EXPECT_EQ(scalar(QStringLiteral("SELECT idUsuario FROM finEstorno")).toInt(), supervisor);
    EXPECT_EQ(scalar(QStringLiteral(
                             "SELECT idUsuarioBaixa FROM finFaturaEstorno WHERE idFatura = :f"),
                     {{QStringLiteral("f"), f1}})
                      .toInt(),
              caixa);
    // The reversed instalment leaves the list, which the form has reloaded by itself after
    // confirming.
    EXPECT_EQ(f.lsvFaturas->topLevelItemCount(), 1);
}

TEST_F(Controles, AReversalThatFailsOnAnyLineWritesNothingAndSaysWhy) {
    const int v = venda();
    const int f1 = fatura(v, 0, QStringLiteral("1/2"), QDate(2026, 3, 10), QStringLiteral("50.00"));
    const int f2 = fatura(v, 0, QStringLiteral("2/2"), QDate(2026, 4, 10), QStringLiteral("50.00"));
    paga(f1, QStringLiteral("50.00"));
    paga(f2, QStringLiteral("50.00"));
    TfrmEstornoFatura f;
    f.Carrega(true, v);
    // Setting the box from code does not emit clicked(), so the handler that ticks the lines is
    // called by hand.
    f.chkMarca->setChecked(true);
    f.chkMarcaClick();
    f.mmoMotivo->setPlainText(QStringLiteral("Estorno pedido pelo financeiro"));
    // Meanwhile another window reversed the second one.
    EstornaParcelas(conn(), true, v, QStringLiteral("Estorno de outra janela aberta"),
                    Local->idUsuario, Local->nmLogin,
                    {{f2, Local->idUsuario, loja, QDate(2026, 3, 25)}});
    // The form still lists both instalments as paid, since it loaded them before the other
    // window's reversal. Its own attempt now meets one that is already open.
    dialogs->answer(mrOk, QStringLiteral("Erro ao estornar!"));
    f.btnConfirmaClick();
    dialogs->verifyConsumed();
    EXPECT_FALSE(campo(f1, QStringLiteral("vlPago")).isNull())
            << "the first line is not reversed alone";
    // The only reversal on record is the other window's: the failed attempt did not leave even its
    // header row.
    EXPECT_EQ(contaLinhas(QStringLiteral("finEstorno")), 1);

    // A sale whose coupon was issued: refused without the right, by the
    // form and by the database alike.
    exec(QStringLiteral("INSERT INTO fisCupomFiscal (idVenda, idStatusCupomFiscal) VALUES (:v, 1)"),
         {{QStringLiteral("v"), v}});
    usuario({}, QStringLiteral("SEM DIREITO"));
    // The reply is queued ahead of both the reload and the confirmation, so it is ready whichever
    // of them shows the message.
    dialogs->answer(mrOk, QStringLiteral("O cupom para esta venda já foi emitido."));
    f.Carrega(true, v);
    // After the other window's reversal only the first instalment is still paid, so row 0 is that
    // one.
    f.lsvFaturas->topLevelItem(0)->setCheckState(0, Qt::Checked);
    f.mmoMotivo->setPlainText(QStringLiteral("Estorno pedido pelo financeiro"));
    f.btnConfirmaClick();
    EXPECT_ANY_THROW(EstornaParcelas(conn(), true, v,
                                     QStringLiteral("Estorno pedido pelo financeiro"),
                                     Local->idUsuario, Local->nmLogin, {{f1, 0, 0, QDate()}}));
    EXPECT_FALSE(campo(f1, QStringLiteral("vlPago")).isNull());
    // The same call that was refused above now goes through; the right of the logged-in user is
    // the only thing that changed.
    usuario({OpEstornoComCupom}, QStringLiteral("COM DIREITO"));
    EstornaParcelas(conn(), true, v, QStringLiteral("Estorno pedido pelo financeiro"),
                    Local->idUsuario, Local->nmLogin, {{f1, 0, 0, QDate()}});
    EXPECT_TRUE(campo(f1, QStringLiteral("vlPago")).isNull());
    dialogs->verifyConsumed();
}

TEST_F(Controles, AWaiverIsDecidedByAnotherUserAndSettlesItsOpenInstalmentsInHisName) {
    const int v = venda();
    const int f1 = fatura(v, 0, QStringLiteral("1/2"), QDate(2026, 3, 10), QStringLiteral("50.00"));
    const int f2 = fatura(v, 0, QStringLiteral("2/2"), QDate(2026, 4, 10), QStringLiteral("50.00"));
    // The requester is given the right to decide as well, so the refusal below can only come from
    // his being the requester.
    const int solicitante =
            usuario({OpNovaDispensa, OpAtenderDispensa}, QStringLiteral("GERENTE DA LOJA"));
    const int id = dispensa(v, {f1, f2});
    // The requester may not decide it, whatever his rights.
    EXPECT_ANY_THROW(AtendeDispensa(conn(), id, true, solicitante, Local->nmLogin, Agora));
    EXPECT_TRUE(campo(f1, QStringLiteral("vlPago")).isNull())
            << "nothing of the refused decision stays";
    // The request keeps status 1, the one it had before the refused attempt, and can still be
    // decided by someone else.
    EXPECT_EQ(
            scalar(QStringLiteral("SELECT idStatusDispensa FROM finDispensa WHERE idDispensa = :d"),
                   {{QStringLiteral("d"), id}})
                    .toInt(),
            1);
    // Nor a user without the right.
    usuario({}, QStringLiteral("SEM DIREITO"));
    EXPECT_ANY_THROW(AtendeDispensa(conn(), id, true, Local->idUsuario, Local->nmLogin, Agora));

    paga(f2, QStringLiteral("50.00")); // paid in the meantime: keeps its payment
    const int aprovador = usuario({OpAtenderDispensa}, QStringLiteral("FINANCEIRO"));
    // Kept for comparison with the name in the audit table after the decision.
    const QString login = Local->nmLogin;
    AtendeDispensa(conn(), id, true, aprovador, login, Agora);
    EXPECT_EQ(campo(f1, QStringLiteral("vlPago")).toDouble(), 0.0);
    // The settlement carries the user who decided, although the request was written under another.
    EXPECT_EQ(campo(f1, QStringLiteral("idUsuario")).toInt(), aprovador)
            << "the approver, not the requester";
    // Authorising settles only what is still open. This instalment was paid after the request was
    // made, and its 50.00 must not be replaced by zero.
    EXPECT_EQ(campo(f2, QStringLiteral("vlPago")).toDouble(), 50.0);
    EXPECT_EQ(
            scalar(QStringLiteral("SELECT idUsuarioAtende FROM finDispensa WHERE idDispensa = :d"),
                   {{QStringLiteral("d"), id}})
                    .toInt(),
            aprovador);
    // The audit table may hold several rows for one instalment; the highest idFaturaBak is the
    // latest.
    EXPECT_EQ(scalar(QStringLiteral("SELECT nmUsuario FROM segFaturaBAK WHERE idFatura = :f ORDER "
                                    "BY idFaturaBak DESC LIMIT 1"),
                     {{QStringLiteral("f"), f1}})
                      .toString(),
              login);
    // The second decision asks for the opposite result and still fails, so a decided request can
    // neither be repeated nor turned round.
    EXPECT_ANY_THROW(AtendeDispensa(conn(), id, false, aprovador, login, Agora)) << "decided once";
}

// The request's instalments read as they did when the instalment view was
// joined whole: open ones only, with today's interest; and by their keys.
TEST_F(Controles, AWaiversInstalmentsReadAsBeforeByTheirKeys) {
    // The earlier form of the query serves as the reference. It matches an instalment to the owner
    // of the request by sale or duplicata, and keeps only those without payment and with a payment
    // form of type 3.
    const QString antiga =
            u"SELECT C.idFatura, C.cdReferencia, C.dtVencimento, C.vlFatura, C.vlMulta, "
            u"FP.dsFormaPagamento, "
            "FP.idFormaPagamento FROM vwFaturaCarne C "
            "INNER JOIN finFormaPagamento FP ON FP.idFormaPagamento = C.idFormaPagamento "
            "INNER JOIN finFaturaDispensa L ON L.idFatura = C.idFatura "
            "INNER JOIN finDispensa D ON D.idDispensa = L.idDispensa "
            "AND C.flVenda = CASE WHEN D.idVenda IS NULL THEN 0 ELSE 1 END AND C.id = "
            "COALESCE(D.idVenda, D.idDuplicata) "
            "WHERE L.idDispensa = :idDono AND C.vlPago IS NULL AND FP.idTipoVenda = 3 ORDER BY "
            "C.dtVencimento, C.idFatura"_s;
    const int v = venda();
    const int f1 = fatura(v, 0, u"1/3"_s, QDate(2026, 2, 10), u"50.00"_s);
    const int f2 = fatura(v, 0, u"2/3"_s, QDate(2026, 3, 10), u"50.00"_s);
    const int f3 = fatura(v, 0, u"3/3"_s, QDate(2026, 4, 10), u"50.00"_s);
    // This sale has an open instalment that is in no request. Its own request is written empty, so
    // the query must not bring the instalment in through the sale alone.
    const int outra = venda();
    fatura(outra, 0, u"1/1"_s, QDate(2026, 2, 10), u"70.00"_s);
    const int pedido = dispensa(v, {f1, f2, f3});
    paga(f2, u"50.00"_s); // paid in the meantime
    const int vazio = dispensa(outra, {});
    for (int id : {pedido, vazio}) {
        db::Params p;
        // The same bound key feeds the old query, the new one and the plan, so all three speak of
        // the same request.
        p.ParamByName(u"idDono"_s).Value = id;
        const QStringList velho = mesmaslinhas::linhas(conn().execute(antiga, p));
        EXPECT_EQ(mesmaslinhas::linhas(conn().execute(TfrmCadDispensa::SqlFaturasDispensa(), p)),
                  velho);
        // Keeps the comparison from passing on two empty results: of three instalments one was
        // paid, leaving 2, and the empty request has 0.
        EXPECT_EQ(velho.size(), id == pedido ? 2 : 0);
        // Equal rows are not enough. The plan must also show that none of the tables behind these
        // three aliases is read from end to end.
        const plano::Plano pl = plano::explica(conn(), TfrmCadDispensa::SqlFaturasDispensa(), p);
        EXPECT_THAT(pl.lidasInteirasDentre({u"V"_s, u"D"_s, u"D_1"_s}), ::testing::IsEmpty())
                << qPrintable(pl.texto());
        // The instalments are those of the request's owner: searched by its key,
        // or (a few rows make any index look as cheap) filtered by it.
        static const QRegularExpression doDono(u"id(venda|duplicata) = \\$"_s,
                                               QRegularExpression::CaseInsensitiveOption);
        // Plan lines that scan f or f_1 with an index condition are accepted as they are. The
        // others must at least filter on the owner, as in idVenda = $1.
        for (const QString& l : pl.linhas)
            if (l.contains(QRegularExpression(u"Scan on f(_1)? "_s)) &&
                !l.contains(u"Index Cond"_s))
                EXPECT_TRUE(l.contains(doDono)) << qPrintable(pl.texto());
    }
}

// A waiver request is no pass to post at nothing: only an authorised request
// settles its instalments without payment, and each once; while it is open
// its instalments are paid like any other.
TEST_F(Controles, OnlyAnAuthorisedWaiverSettlesAtNothingAndOnlyOnce) {
    enum Estado { Aberta, Autorizada, AutorizadaEstornada };
    struct Caso {
        const char* nome;
        // How far the request has gone before the posting is tried: still open, or authorised and
        // then reversed, which leaves the instalment unpaid again.
        Estado estado;
        const char* pago;
        const char* recusa; // part of the refusal; empty: posted
    };
    // The amounts come in pairs: for each state of the request, 0.00 must be refused and the full
    // 50.00 accepted. The two refusals differ in their text, so each is matched to its own reason.
    const Caso casos[] = {
            {"open request, posted at 0.00", Aberta, "0.00", "dispensa nº"},
            {"open request, paid at its value", Aberta, "50.00", ""},
            {"authorised request, posted again at 0.00 once reversed", AutorizadaEstornada, "0.00",
             "difere de valor"},
            {"authorised request, reversed, paid at its value", AutorizadaEstornada, "50.00", ""},
    };
    const int solicitante = usuario({OpNovaDispensa}, QStringLiteral("GERENTE DA LOJA"));
    const int aprovador =
            usuario({OpAtenderDispensa, OpEstornoComCupom}, QStringLiteral("FINANCEIRO"));
    for (const Caso& c : casos) {
        const int v = venda();
        const int f =
                fatura(v, 0, QStringLiteral("1/1"), QDate(2026, 4, 10), QStringLiteral("50.00"));
        // Only the user key is switched, which is all that dispensa() reads. The approver is put
        // back right after, because the requester may not decide.
        Local->idUsuario = solicitante;
        const int id = dispensa(v, {f});
        Local->idUsuario = aprovador;
        // Holds for the reversed case too, since a request has to be authorised before its
        // settlement can be undone.
        if (c.estado != Aberta) {
            AtendeDispensa(conn(), id, true, aprovador, Local->nmLogin, Agora);
            // Zero as an amount, compared as Currency and not as a floating number.
            EXPECT_EQ(Currency::fromVariant(campo(f, QStringLiteral("vlPago"))), Currency())
                    << c.nome << ": settled at nothing";
        }
        // The reversal clears the zero settlement but not the decision, so the posting below meets
        // an open instalment under a request already used.
        if (c.estado == AutorizadaEstornada)
            EstornaParcelas(conn(), true, v,
                            QStringLiteral("Dispensa concedida por engano ao cliente"), aprovador,
                            Local->nmLogin, {{f, aprovador, loja, Agora.date()}});
        ParcelaBaixa p;
        p.idFatura = f;
        Currency::parse(QString::fromLatin1(c.pago), p.vlPago);
        Baixa b = baixa();
        b.nmLogin = Local->nmLogin;
        QString erro;
        // The error is caught instead of merely expected, so that its text can be compared with
        // the reason given in the case.
        try {
            BaixaParcelas(conn(), b, {p}, dinheiro, QString());
        } catch (const std::exception& e) {
            erro = QString::fromUtf8(e.what());
        }
        const QString recusa = QString::fromUtf8(c.recusa);
        // An empty reason in the table marks the cases that must be posted.
        if (recusa.isEmpty()) {
            EXPECT_TRUE(erro.isEmpty()) << c.nome << ": " << erro.toStdString();
            EXPECT_EQ(Currency::fromVariant(campo(f, QStringLiteral("vlPago"))), p.vlPago)
                    << c.nome;
        } else {
            EXPECT_TRUE(erro.contains(recusa)) << c.nome << ": " << erro.toStdString();
            // After a refusal the instalment must be just as open as before the attempt, with
            // neither zero nor any other amount in it.
            EXPECT_TRUE(campo(f, QStringLiteral("vlPago")).isNull()) << c.nome;
        }
    }
}

TEST_F(Controles, TheWaiverFormRefusesTheRequesterDecidingHisOwnRequest) {
    const int v = venda();
    const int f1 = fatura(v, 0, QStringLiteral("1/1"), QDate(2026, 3, 10), QStringLiteral("50.00"));
    // He holds both rights and is also the one who makes the request on the next line, so the form
    // has no other ground to refuse him.
    usuario({OpNovaDispensa, OpAtenderDispensa}, QStringLiteral("GERENTE DA LOJA"));
    dispensa(v, {f1});
    TfrmCadDispensa f;
    f.show();
    // The form opens on the only request there is, so the menu action below works on it without a
    // search.
    ASSERT_EQ(f.QRY->RecordCount(), 1);
    EXPECT_FALSE(f.tbtAltera->isVisible()) << "a request is never changed once made";
    dialogs->answer(mrOk, QStringLiteral("O solicitante não pode atender a própria dispensa!"));
    f.Atender1Click();
    dialogs->verifyConsumed();
    EXPECT_TRUE(campo(f1, QStringLiteral("vlPago")).isNull());
}

// The instalments are ticked on the line page: only the ticked ones are
// written with the request, a request shown lists its own, and one paid
// meanwhile refuses the save, shown, with nothing written.
TEST_F(Controles, TheWaiverFormWritesTheTickedInstalmentsWithTheRequest) {
    const int v = venda();
    fatura(v, 0, QStringLiteral("1/3"), QDate(2026, 3, 10), QStringLiteral("50.00"));
    const int f2 = fatura(v, 0, QStringLiteral("2/3"), QDate(2026, 4, 10), QStringLiteral("50.00"));
    const int f3 = fatura(v, 0, QStringLiteral("3/3"), QDate(2026, 5, 10), QStringLiteral("50.00"));
    // Created before the form, so that the form can offer it in its list of reasons.
    const int m = motivo();
    usuario({OpNovaDispensa}, QStringLiteral("GERENTE DA LOJA"));
    const QString codigo = scalar(QStringLiteral("SELECT cdVenda FROM tbgVenda WHERE idVenda = :v"),
                                  {{QStringLiteral("v"), v}})
                                   .toString();
    // Reads from the table which instalments a request covers, so the result does not rest on what
    // the form displays.
    const auto linhas = [this](int d) {
        QList<int> r;
        db::Query q(&conn());
        q.SQL.setText(QStringLiteral(
                "SELECT idFatura FROM finFaturaDispensa WHERE idDispensa = :d ORDER BY idFatura"));
        q.ParamByName(QStringLiteral("d")).Value = d;
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            r << q.FieldByName(QStringLiteral("idFatura")).AsInteger();
        return r;
    };
    TfrmCadDispensa f;
    f.show();
    // Fills in a request up to the point of saving and ticks one line. The assertions inside leave
    // only this lambda, not the test.
    const auto solicita = [&](int linha) {
        f.tbtIncluiClick();
        ASSERT_EQ(f.Op, TOperacao::i);
        // Finding the sale by its code is what fills the list of instalments, so it has to come
        // before the tick.
        ASSERT_TRUE(f.LocalizaCodigo(codigo));
        ASSERT_EQ(f.lsvFaturas->topLevelItemCount(), 3);
        f.cmbMotivo->setCurrentIndex(f.cmbMotivo->findData(m));
        f.mmoObservacoes->setPlainText(QStringLiteral("Cliente faleceu em fevereiro"));
        f.lsvFaturas->topLevelItem(linha)->setCheckState(0, Qt::Checked);
    };

    // Rows count from 0, so this ticks 2/3, the second instalment.
    solicita(1);
    f.tbtGravaClick();
    // Op returns from i to b once the record is saved. On failure the texts of the dialogs shown
    // are printed, which gives the form's own reason.
    ASSERT_EQ(f.Op, TOperacao::b) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    const int d = f.ChaveID;
    EXPECT_EQ(linhas(d), QList<int>{f2});
    ASSERT_EQ(f.lsvFaturas->topLevelItemCount(), 1);
    EXPECT_EQ(f.lsvFaturas->topLevelItem(0)->text(0), QStringLiteral("2/3"));
    EXPECT_FALSE(f.lsvFaturas->topLevelItem(0)->data(0, Qt::CheckStateRole).isValid())
            << "a written line has no tick";

    solicita(2);
    // Paid after the form has listed and ticked it, so the form's view is out of date and the
    // refusal has to come while saving.
    paga(f3, QStringLiteral("50.00"));
    // Counted after the first request was written, so an unchanged number means that the second
    // left no header behind.
    const int antes = conta(QStringLiteral("SELECT COUNT(*) FROM finDispensa"));
    dialogs->answer(mrOk, QStringLiteral("Não foi possível gravar!"));
    f.tbtGravaClick();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("Não foi possível gravar!")));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM finDispensa")), antes);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM finFaturaDispensa WHERE idFatura = :f"),
                    {{QStringLiteral("f"), f3}}),
              0);
    // The request stays as typed, its tick kept, to be corrected.
    EXPECT_EQ(f.Op, TOperacao::i);
    EXPECT_EQ(f.lsvFaturas->topLevelItem(2)->checkState(0), Qt::Checked);
    // The first request keeps its single instalment; the failed save must not disturb it.
    EXPECT_EQ(linhas(d), QList<int>{f2});
}

TEST_F(Controles, AnAreaIsSavedWithItsStoresAndTheCitiesOfThoseStores) {
    // Builds the chain state, city, district, street and legal person by hand, each row pointing
    // to the one before, so that the store has an address that leads to a known city.
    const int estado = scalar(QStringLiteral("INSERT INTO tbgEstado (sgEstado, nmEstado) VALUES "
                                             "('XX', 'ESTADO') RETURNING idEstado"))
                               .toInt();
    const int cidade = scalar(QStringLiteral("INSERT INTO tbgCidade (nmCidade, idEstado) VALUES "
                                             "('CIDADE DA LOJA', :e) RETURNING idCidade"),
                              {{QStringLiteral("e"), estado}})
                               .toInt();
    const int bairro = scalar(QStringLiteral("INSERT INTO tbgBairro (nmBairro, idCidade) VALUES "
                                             "('CENTRO', :c) RETURNING idBairro"),
                              {{QStringLiteral("c"), cidade}})
                               .toInt();
    const int rua = scalar(QStringLiteral("INSERT INTO tbgLogradouro (nmLogradouro, idBairro) "
                                          "VALUES ('RUA A', :b) RETURNING idLogradouro"),
                           {{QStringLiteral("b"), bairro}})
                            .toInt();
    const int pj = scalar(QStringLiteral("INSERT INTO tbgPessoa (nmPessoa, flPessoaFisica, "
                                         "idLogradouro) VALUES ('LOJA RECEBER', 0, :r) "
                                         "RETURNING idPessoa"),
                          {{QStringLiteral("r"), rua}})
                           .toInt();
    // Until this link is made the store has no city to be found, so it has to precede the form's
    // save.
    exec(QStringLiteral("UPDATE tbgLoja SET idPessoaJuridica = :p WHERE idLoja = :l"),
         {{QStringLiteral("p"), pj}, {QStringLiteral("l"), loja}});
    TfrmCadAreaCobranca f;
    f.show();
    f.tbtIncluiClick();
    // Typed in small letters on purpose: the area is looked up below as ZONA NORTE, so the form
    // has to save it in capitals.
    f.edtIdentificacao->setText(QStringLiteral("zona norte"));
    f.idResponsavel = Local->idUsuario;
    f.cbbLoja->setCurrentIndex(f.cbbLoja->findData(loja));
    f.btnAdicionarCondutorClick();
    // Once added, the store leaves the list of choices, so it cannot be added a second time.
    EXPECT_EQ(f.cbbLoja->findData(loja), -1) << "listed once";
    f.tbtGravaClick();
    const int area =
            scalar(QStringLiteral("SELECT idArea FROM finArea WHERE nmArea = 'ZONA NORTE'"))
                    .toInt();
    // A missing area gives 0, and the check on its city would then mean nothing, so the test stops
    // here.
    ASSERT_GT(area, 0);
    // No city was entered in the form. It has to be derived from the store's own address and saved
    // beside the store.
    EXPECT_EQ(
            scalar(QStringLiteral(
                           "SELECT idCidade FROM finAreaCidade WHERE idArea = :a AND idLoja = :l"),
                   {{QStringLiteral("a"), area}, {QStringLiteral("l"), loja}})
                    .toInt(),
            cidade)
            << "the city the collection report groups by";
}

TEST_F(Controles, CorrectionsAreAuditedWithTheActingLoginAndGuardPaidInstalments) {
    const int v = venda();
    const int f1 = fatura(v, 0, QStringLiteral("1/3"), QDate(2026, 1, 31), QStringLiteral("30.00"));
    const int f2 = fatura(v, 0, QStringLiteral("2/3"), QDate(2026, 2, 28), QStringLiteral("30.00"));
    const int f3 = fatura(v, 0, QStringLiteral("3/3"), QDate(2026, 3, 31), QStringLiteral("30.00"));
    paga(f1, QStringLiteral("30.00"));
    usuario({}, QStringLiteral("BACK OFFICE"));
    const QString login = Local->nmLogin;
    // Gives the login in the newest audit row of an instalment, which is the row left by the last
    // correction.
    const auto ultimoLogin = [this](int f) {
        return scalar(QStringLiteral("SELECT nmUsuario FROM segFaturaBAK WHERE idFatura = :f ORDER "
                                     "BY idFaturaBak DESC LIMIT 1"),
                      {{QStringLiteral("f"), f}})
                .toString();
    };

    // Each instalment carries its own new date, so one call can move several to different days.
    AlteraFaturas(conn(), CampoFatura::Vencimento,
                  {{f2, QDate(2026, 5, 31).startOfDay()}, {f3, QDate(2026, 6, 30).startOfDay()}},
                  Local->idUsuario, login);
    EXPECT_EQ(campo(f3, QStringLiteral("dtVencimento")).toDateTime().date(), QDate(2026, 6, 30));
    EXPECT_EQ(ultimoLogin(f2), login);
    // A paid instalment in the batch: nothing of it is written.
    EXPECT_ANY_THROW(AlteraFaturas(
            conn(), CampoFatura::Vencimento,
            {{f2, QDate(2026, 7, 1).startOfDay()}, {f1, QDate(2026, 7, 1).startOfDay()}},
            Local->idUsuario, login));
    // The first line of the batch was valid by itself, yet it keeps 31/05/2026: the paid
    // instalment beside it undoes the whole batch.
    EXPECT_EQ(campo(f2, QStringLiteral("dtVencimento")).toDateTime().date(), QDate(2026, 5, 31));
    // The value needs its right, checked where it is written.
    EXPECT_ANY_THROW(AlteraFaturas(conn(), CampoFatura::Valor, {{f2, QStringLiteral("10.00")}},
                                   Local->idUsuario, login));
    // The call without the right must fail before the value changes, so the original 30.00 is
    // still there.
    EXPECT_EQ(campo(f2, QStringLiteral("vlFatura")).toDouble(), 30.0);
    usuario({OpAlterarValorFatura}, QStringLiteral("GERENTE FINANCEIRO"));
    AlteraFaturas(conn(), CampoFatura::Valor, {{f2, QStringLiteral("10.00")}}, Local->idUsuario,
                  Local->nmLogin);
    EXPECT_EQ(campo(f2, QStringLiteral("vlFatura")).toDouble(), 10.0);
    // Another user is logged in by now, so the audit must show his login and no longer the one
    // kept in login.
    EXPECT_EQ(ultimoLogin(f2), Local->nmLogin);

    // The number before the slash goes up by one for each instalment, padded to two digits, while
    // the part after it stays: 01/03 over three gives 01, 02 and 03 of 03.
    EXPECT_EQ(NovasReferencias(QStringLiteral("01/03"), 3),
              (QStringList{"01/03", "02/03", "03/03"}));
    EXPECT_EQ(NovasReferencias(QStringLiteral("05/12"), 2), (QStringList{"05/12", "06/12"}));
    // A reference with an unfilled place of the input mask is no number, and the result is an
    // empty list instead of a guess.
    EXPECT_TRUE(NovasReferencias(QStringLiteral("5_/12"), 2).isEmpty());
}

// Runs as the user logged in by SetUp, who has no rights. The form must refuse before it changes
// the value or claims anything about the change.
TEST_F(Controles, TheCorrectionFormRefusesTheValueWithoutTheRightAndSaysNothingUntrue) {
    const int v = venda();
    fatura(v, 0, QStringLiteral("1/1"), QDate(2026, 4, 10), QStringLiteral("30.00"));
    TfrmAlterarFaturas f;
    f.show();
    f.MontaFaturas(codigoCarne(v));
    ASSERT_EQ(f.lsvFaturas->topLevelItemCount(), 1);
    // With a line ticked, the missing right is what remains to be refused.
    f.lsvFaturas->topLevelItem(0)->setCheckState(0, Qt::Checked);
    dialogs->answer(mrOk,
                    QStringLiteral("Você não possui permissão para alterar o valor da fatura!"));
    f.Button3Click();
    dialogs->verifyConsumed();
    // After the refusal no message that speaks of the history may have appeared.
    EXPECT_FALSE(dialogs->shown(QStringLiteral("histórico")));
}

// The payment-line correction: a sale's lines found by its code, the ticked
// ones given a new registration date or first due date, and every refusal
// leaving the lines as they were.
TEST_F(Controles, ThePaymentLineCorrectionChangesOnlyTheTickedLinesAndRefusesTheRest) {
    const int v = venda();
    const QString codigo = scalar(QStringLiteral("SELECT cdVenda FROM tbgVenda WHERE idVenda = :v"),
                                  {{QStringLiteral("v"), v}})
                                   .toString();
    // Inserts a payment line with fixed dates, the same ones that each case below puts back before
    // it starts.
    const auto novaLinha = [&](int forma, int qt, const char* valor) {
        return scalar(QStringLiteral("INSERT INTO tbgVendaFormaPagamento (idVenda, "
                                     "idFormaPagamento, qtParcela, vlParcela, dtVencimento, "
                                     "dtRegistro) VALUES (:v, :f, :q, :p, :d, :r) RETURNING "
                                     "idVendaFormaPagamento"),
                      {{QStringLiteral("v"), v},
                       {QStringLiteral("f"), forma},
                       {QStringLiteral("q"), qt},
                       {QStringLiteral("p"), QString::fromLatin1(valor)},
                       {QStringLiteral("d"), QDateTime(QDate(2026, 4, 10), QTime(0, 0))},
                       {QStringLiteral("r"), QDateTime(QDate(2026, 3, 1), QTime(9, 0))}})
                .toInt();
    };
    const int l1 = novaLinha(dinheiro, 1, "40.00");
    // Three instalments of 20.00, so that the form has a product to show: 3 x 20.00 = R$ 60,00.
    const int l2 = novaLinha(carne, 3, "20.00");
    // Reads both dates of both lines from the database as registration|first due date, leaving out
    // the time of day.
    const auto datas = [&] {
        QStringList out;
        for (int l : {l1, l2}) {
            const db::ResultSet r = conn().execute(
                    QStringLiteral("SELECT dtRegistro, dtVencimento FROM tbgVendaFormaPagamento "
                                   "WHERE idVendaFormaPagamento = ") +
                    QString::number(l));
            out << db::parseIsoDateTime(r.cell(0, 0).toString())
                                    .date()
                                    .toString(QStringLiteral("dd/MM/yyyy")) +
                            QLatin1Char('|') +
                            db::parseIsoDateTime(r.cell(0, 1).toString())
                                    .date()
                                    .toString(QStringLiteral("dd/MM/yyyy"));
        }
        return out;
    };
    const QStringList antes{QStringLiteral("01/03/2026|10/04/2026"),
                            QStringLiteral("01/03/2026|10/04/2026")};
    // Which lines are ticked: none, the first one by itself, or both through the box that marks
    // them all.
    enum Marca { Nenhuma, Primeira, Todas };
    struct Caso {
        const char* nome;
        bool direito;      // the login holds the correction right in the form and in the database
        bool direitoBanco; // ... in the database (revoked after the form read it)
        const char* venda; // the code typed; empty: the sale's
        Marca marca;
        bool registro; // the registration date, else the first due date
        const char* data;
        int resposta; // to the question; 0: no question expected
        QString mensagem;
        QStringList depois;
    };
    // A refusal case has one thing wrong and the rest in order, so its message can only come from
    // that. The two changes touch one kind of date each and expect the other kind unchanged.
    const Caso casos[] = {
            {"no such sale", true, true, "999999", Nenhuma, true, "", 0,
             QStringLiteral("Nenhuma venda encontrada!"), antes},
            {"without the right", false, false, "", Primeira, true, "05/03/2026", 0,
             QStringLiteral("Você não possui permissão para alterar pagamentos!"), antes},
            {"the right revoked in the database", true, false, "", Primeira, true, "05/03/2026",
             mrYes, QStringLiteral("Você não possui permissão para alterar pagamentos!"), antes},
            {"a date that is no date", true, true, "", Primeira, true, "31/02/2026", 0,
             QStringLiteral("Verifique data informada!"), antes},
            {"nothing ticked", true, true, "", Nenhuma, false, "20/04/2026", 0,
             QStringLiteral("Selecione ao menos uma forma de pagamento!"), antes},
            {"answered no", true, true, "", Todas, false, "20/04/2026", mrNo, QString(), antes},
            {"the registration date of the first line",
             true,
             true,
             "",
             Primeira,
             true,
             "05/03/2026",
             mrYes,
             QString(),
             {QStringLiteral("05/03/2026|10/04/2026"), QStringLiteral("01/03/2026|10/04/2026")}},
            {"the first due date of every line",
             true,
             true,
             "",
             Todas,
             false,
             "20/04/2026",
             mrYes,
             QString(),
             {QStringLiteral("01/03/2026|20/04/2026"), QStringLiteral("01/03/2026|20/04/2026")}},
    };
    for (const Caso& c : casos) {
        // A case that succeeds changes these rows, so they are put back first and antes holds for
        // each case.
        exec(QStringLiteral("UPDATE tbgVendaFormaPagamento SET dtRegistro = :r, dtVencimento = :d "
                            "WHERE idVenda = :v"),
             {{QStringLiteral("r"), QDateTime(QDate(2026, 3, 1), QTime(9, 0))},
              {QStringLiteral("d"), QDateTime(QDate(2026, 4, 10), QTime(0, 0))},
              {QStringLiteral("v"), v}});
        const int u = usuario(c.direito ? QList<int>{OpAlterarFormaPagamento} : QList<int>{},
                              QStringLiteral("RETAGUARDA"));
        // The group is removed after the login, so the form still goes by the rights it was given
        // and asks its question. The refusal then comes from the database.
        if (c.direito && !c.direitoBanco)
            exec(QStringLiteral("DELETE FROM segUsuarioGrupo WHERE idPessoa = :u"),
                 {{QStringLiteral("u"), u}});
        TfrmAlterarFormaPagamento f;
        f.show();
        f.edtCodigo->setText(*c.venda ? QString::fromLatin1(c.venda) : codigo);
        // The unknown code gives its message while the lines are being loaded, so the reply must
        // be queued before that call.
        if (*c.venda) dialogs->answer(mrOk, c.mensagem);
        f.MontaPagamentos();
        if (*c.venda) {
            dialogs->verifyConsumed();
            EXPECT_EQ(f.lsvFaturas->topLevelItemCount(), 0) << c.nome;
            EXPECT_EQ(datas(), c.depois) << c.nome;
            // Without a sale there are no lines to tick or change, so this case ends here.
            continue;
        }
        ASSERT_EQ(f.lsvFaturas->topLevelItemCount(), 2) << c.nome;
        EXPECT_EQ(f.lsvFaturas->topLevelItem(1)->text(1), QStringLiteral("R$ 60,00")) << c.nome;
        if (c.marca == Todas) {
            f.chkMarca->setChecked(true);
            f.chkMarcaClick();
        } else if (c.marca == Primeira) {
            f.lsvFaturas->topLevelItem(0)->setCheckState(0, Qt::Checked);
        }
        QLineEdit* data = c.registro ? f.medtNovoRegistro : f.medtNovoVencimento;
        data->setText(QString::fromLatin1(c.data));
        // The question is queued before any final message, in the order the form shows them. When
        // the answer is no, nothing further is expected.
        if (c.resposta)
            dialogs->answer(c.resposta, c.registro ? QStringLiteral("data de registro")
                                                   : QStringLiteral("vencimento das faturas"));
        if (!c.mensagem.isEmpty()) dialogs->answer(mrOk, c.mensagem);
        if (c.registro)
            f.btnAlteraRegistroClick();
        else
            f.btnAlteraVencimentoClick();
        dialogs->verifyConsumed();
        // Checked after refusals as well, where the dates must be those of antes.
        EXPECT_EQ(datas(), c.depois) << c.nome;
    }
}

TEST_F(Controles, TheWaiversReportCoversOnlyTheUsersStoresWhenNoneIsTicked) {
    const int v = venda();
    const int f1 = fatura(v, 0, QStringLiteral("1/2"), QDate(2026, 3, 10), QStringLiteral("50.00"));
    const int f2 = fatura(v, 0, QStringLiteral("2/2"), QDate(2026, 4, 10), QStringLiteral("50.00"));
    dispensa(v, {f1, f2});
    // The logged-in user is not linked to this store, so its requests must stay out of his report.
    const int outraLoja = scalar(QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja) VALUES (78, "
                                                "'LOJA ALHEIA') RETURNING idLoja"))
                                  .toInt();
    const int alheia = venda();
    const int f3 =
            fatura(alheia, 0, QStringLiteral("1/1"), QDate(2026, 3, 10), QStringLiteral("70.00"));
    const int d2 = dispensa(alheia, {f3});
    // The helper writes each request under the fixture's store, so this one is moved to the other
    // store afterwards.
    exec(QStringLiteral("UPDATE finDispensa SET idLoja = :l WHERE idDispensa = :d"),
         {{QStringLiteral("l"), outraLoja}, {QStringLiteral("d"), d2}});
    Local->dtServidor = Agora;
    TfrmImpDispensas f;
    f.show();
    ASSERT_TRUE(f.MontaDados());
    // Three instalments are under request, but the third belongs to the other store. No store is
    // ticked, and that must mean all of the user's own, not all there are.
    EXPECT_EQ(f.qryDispensa->RecordCount(), 2)
            << "the two instalments of the user's store, ordered by due date";
    // The current record is the first of the result: due on 10/03, ahead of the one due on 10/04.
    EXPECT_EQ(f.qryDispensa->FieldByName(QStringLiteral("idFatura")).AsInteger(), f1);
    // When the first and last day are the same, the period is written as a single date and not as
    // a range.
    f.dtpFim->setDate(Agora.date());
    f.dtpIni->setDate(Agora.date());
    EXPECT_EQ(f.Periodo(), QStringLiteral("25/03/2026"));
}

} // namespace
} // namespace recebiveis
