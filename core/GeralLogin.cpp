/*
 * Logs a user in, checks credentials without logging in, saves new passwords, records the start of
 * an access and, at installation, makes the first administrator. The login fills the session
 * fields of the shared TGeral object step by step and sets Logado only at the end, so a refused
 * login can leave the other fields filled. The password change and the access record work on those
 * fields (idUsuario, idLoja, dtServidor), so they need a login that has got at least that far. The
 * administrator is made with a password that has already expired, which sends the first login
 * through the mandatory change. Refusals are shown through MSG_OK and answered with false or 0,
 * while GravaNovaSenha and AbreHistoricoAcesso let exceptions reach the caller.
 */
#include "GeralLogin.h"
#include "BuildSettings.h"
#include "DM.h"
#include "Geral.h"
#include "Local.h"
#include "Senha.h"
#include "ufrmAlteraSenha.h"
#include "database/Setup.h"
#include "database/procedures/tbg/RegrasVendaProduto.h"
#include "database/UsuarioConectado.h"

#include <QCoreApplication>

// The downcast is unchecked: it holds only while the object is the TGeralLogin part of a TGeral. A
// TGeralLogin created by itself must not call these methods.
TGeral& TGeralLogin::geral() { return static_cast<TGeral&>(*this); }
const TGeral& TGeralLogin::geral() const { return static_cast<const TGeral&>(*this); }

// The request is stored as well as passed to Qt, because QCoreApplication::exit does nothing while
// no event loop is running. A login made before the main loop starts can then still be recognised
// as ended, with its exit code.
void TGeralLogin::EncerraAplicacao(int codigo) {
    m_encerrada = true;
    m_codigoSaida = codigo;
    QCoreApplication::exit(codigo);
}

namespace {

const QString SenhaIncorreta = QStringLiteral("Senha incorreta! Tente novamente.");

void recusaNaoCadastrado(TGeral& g, const QString& login) {
    g.MSG_OK(QStringLiteral("USUÁRIO '") + login.toUpper() + QStringLiteral("' NÃO CADASTRADO!"),
             true);
}

// True (and the refusal shown) when the user is inactive by the server's date.
bool recusaDesativado(TGeral& g, const QString& login, const QDateTime& dtInativo,
                      const QDateTime& agora) {
    // No date means the user is active. The date itself already counts as inactive: with dtInativo
    // 10/05/2024 00:00, 09/05 at 23:59 passes and 10/05 at 00:00 is refused.
    if (!dtInativo.isValid() || agora < dtInativo) return false;
    g.MSG_OK(QStringLiteral("USUÁRIO '") + login.toUpper() +
                     QStringLiteral("' DESATIVADO A PARTIR DO DIA ") +
                     dtInativo.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("\r\r") +
                     QStringLiteral("Sem premissão para acessar o programa."),
             true);
    return true;
}

} // namespace

// Runs from the cheapest refusal to the costliest: empty input, no users at all, unknown login,
// inactive user, wrong password, expired password. Only then are the audit name set and the
// receivables updated. Each early exit returns false with Logado still false, and empty input is
// refused without a message.
bool TGeralLogin::Fazer_Login(const QString& Login, const QString& Senha) {
    TGeral& g = geral();
    // Cleared first, so a failed second login in the same session does not keep the state of the
    // earlier one.
    g.Logado = false;
    if (Login.isEmpty() || Senha.isEmpty()) return false;
    try {
        // The login is kept as typed, not as stored in segUsuario; this text is what the audit and
        // prAtualizaRecebiveis receive below.
        g.nmLogin = Login;

        db::Query qry(DM->ADOConnection1);
        qry.SQL.setText(QStringLiteral("SELECT COUNT(*) AS qt FROM segUsuario"));
        g.AbreConexao(qry);
        // Told apart from an unknown login, so that an empty user table gets its own message.
        if (qry.FieldByName(QStringLiteral("qt")).AsInteger() == 0) {
            g.MSG_OK(QStringLiteral("AINDA NÃO EXISTEM USUÁRIOS CADASTRADOS NO SISTEMA!"));
            return false;
        }

        // Logins compare without regard to case, as users have always typed them.
        qry.SQL.setText(QStringLiteral(
                "SELECT U.idPessoa, P.nmPessoa, U.dtInativo, U.dtVencimentoSenha, U.idLoja, "
                "U.idUnidade, L.nmLoja, "
                "U.nmLogin, U.dsSenha, COALESCE(U.idUsuarioCorporativo, 0) AS "
                "idUsuarioCorporativo, "
                "formatarCNPJ(L.cdCNPJ) AS cdCNPJ, ivelo_now() AS DATA, "
                "(SELECT G.prcDesconto FROM segUsuarioGrupo UG JOIN segGrupo G ON G.idGrupo = "
                "UG.idGrupo "
                "  WHERE UG.idPessoa = U.idPessoa ORDER BY UG.idGrupo LIMIT 1) AS prcDesconto "
                "FROM segUsuario U "
                "JOIN tbgPessoa P ON P.idPessoa = U.idPessoa "
                "JOIN vwLoja L ON L.idLoja = U.idLoja "
                "WHERE LOWER(U.nmLogin) = LOWER(:nmLogin) "
                "ORDER BY U.idPessoa"));
        // ORDER BY idPessoa fixes which row is read if two logins differ only in case: the one
        // with the lowest idPessoa.
        qry.ParamByName(QStringLiteral("nmLogin")).Value = Login;
        g.AbreConexao(qry);

        // The joins are inner ones, so a user without a tbgPessoa row or a vwLoja row also ends
        // here as not registered.
        if (qry.IsEmpty()) {
            recusaNaoCadastrado(g, Login);
            return false;
        }
        // The session fields are filled before the password is checked. Code elsewhere must go by
        // Logado, not by a filled idUsuario. The mandatory password change further down needs
        // idUsuario while Logado is still false.
        g.idLoja = qry.FieldByName(QStringLiteral("idLoja")).AsInteger();
        g.nmLoja = qry.FieldByName(QStringLiteral("nmLoja")).AsString().trimmed();
        g.idUnidade = qry.FieldByName(QStringLiteral("idUnidade")).AsInteger();
        g.cdCNPJL = qry.FieldByName(QStringLiteral("cdCNPJ")).AsString().trimmed();
        g.Nome = qry.FieldByName(QStringLiteral("nmPessoa")).AsString().trimmed();
        g.idUsuario = qry.FieldByName(QStringLiteral("idPessoa")).AsInteger();
        g.idUsuarioCorporativo =
                qry.FieldByName(QStringLiteral("idUsuarioCorporativo")).AsInteger();
        // The server's time at login, which AbreHistoricoAcesso later records as the start of the
        // access.
        g.dtServidor = qry.FieldByName(QStringLiteral("DATA")).AsDateTime();
        g.prcDesconto = qry.FieldByName(QStringLiteral("prcDesconto")).AsFloat();

        if (recusaDesativado(g, Login, qry.FieldByName(QStringLiteral("dtInativo")).AsDateTime(),
                             g.DataServidor()))
            return false;

        const QString digest = qry.FieldByName(QStringLiteral("dsSenha")).AsString();
        // The parameter Senha does not hide the Senha before "::", since the language looks up
        // only namespaces, types and templates there. Renaming either one is not needed for this
        // to compile.
        const Senha::Resultado r = Senha::Verifica(Senha, digest);
        if (r == Senha::Resultado::NaoConfere) {
            g.MSG_OK(SenhaIncorreta, true);
            return false;
        }
        // Read before the digest is replaced, because the procedure call below must write the same
        // expiry back.
        const QDateTime dtVencimento =
                qry.FieldByName(QStringLiteral("dtVencimentoSenha")).AsDateTime();
        if (r == Senha::Resultado::ConfereLegado) {
            // The old digest is replaced now that the password is known; the expiry stays.
            db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPUsegUsuario2"));
            sp.ParamByName(QStringLiteral("@idPessoa")).Value = g.idUsuario;
            // SPUsegUsuario2 takes the expiry together with the digest. A user without an expiry
            // gets a null here, so that replacing the digest does not give the password an end
            // date.
            sp.ParamByName(QStringLiteral("@dtVencimentoSenha")).Value =
                    dtVencimento.isValid() ? QVariant(dtVencimento) : QVariant();
            sp.ParamByName(QStringLiteral("@dsSenha")).Value = Senha::GeraDigest(Senha);
            sp.ExecProc();
        }

        // The expiry moment itself counts as expired; a user without an expiry date is never
        // stopped here.
        const bool expirou = dtVencimento.isValid() && g.DataServidor() >= dtVencimento;
        // An old digest that this password only matches loosely stays as it is;
        // the user chooses a new password now, which replaces it.
        const bool trocaExigida = r == Senha::Resultado::ConfereAmbiguo;
        if (expirou || trocaExigida) {
            // When both reasons hold, the expiry message is the one shown; the change asked for is
            // the same.
            g.MSG_OK(expirou ? QStringLiteral("ATENÇÃO! SUA SENHA EXPIROU!\r\rPara poder acessar o "
                                              "sistema altere a senha.\r\r"
                                              "Esta é apenas uma medida de segurança.")
                             : QStringLiteral("ATENÇÃO! SUA SENHA PRECISA SER ALTERADA!\r\rPara "
                                              "poder acessar o sistema altere a senha.\r\r"
                                              "Esta é apenas uma medida de segurança."));
            // Works on g.idUsuario, set above. Refusing the change ends the whole program, not
            // just this attempt, so the caller must not offer the login again after this false.
            if (!AlteraSenha()) {
                g.MSG_OK(QStringLiteral("Como a senha não foi alterada, o acesso ao sistema não "
                                        "será permitido."),
                         true);
                EncerraAplicacao();
                return false;
            }
        }
        // The database's audit names this login for every change the session makes.
        database::DefineUsuarioConectado(*DM->ADOConnection1, g.nmLogin);
        // What the passing days changed in the receivables (bands of instalments
        // that fell due, broken agreements) is brought up to date at each login.
        db::StoredProc atualiza(&*DM->ADOConnection1, QStringLiteral("prAtualizaRecebiveis"));
        // Runs before Logado is set: if the procedure throws, the catch below reports it and the
        // login is refused, although the password was right.
        atualiza.ParamByName(QStringLiteral("@idUsuario")).Value = g.idUsuario;
        atualiza.ParamByName(QStringLiteral("@nmLoginConectado")).Value = g.nmLogin;
        atualiza.ExecProc();
        // Kept as the last step, so that Logado is true only when everything above has succeeded.
        g.Logado = true;
        return true;
    } catch (const std::exception& e) {
        // Database errors from any step above arrive here and become a message and a false, so the
        // caller sees no std::exception from a login.
        g.MSG_OK(QStringLiteral("ACONTECEU UM ERRO INESPERADO. Mensagem de erro:\r\r") +
                         ivelo::exceptionMessage(e),
                 true);
        return false;
    }
}

// Returns the idPessoa of the user whose credentials match, or 0 after a refusal or an error.
// Unlike Fazer_Login it assigns no session field, replaces no old digest and does not look at the
// password's expiry, so a second person can be identified while the current user stays logged in.
int TGeralLogin::ConfereCredenciais(const QString& Login, const QString& Senha) {
    TGeral& g = geral();
    if (Login.isEmpty() || Senha.isEmpty()) return 0;
    try {
        db::Query qry(DM->ADOConnection1);
        qry.SQL.setText(
                QStringLiteral("SELECT U.idPessoa, U.dtInativo, U.dsSenha, ") +
                DM->ADOConnection1->dialect().now() +
                QStringLiteral(" AS DATA FROM segUsuario U "
                               "WHERE LOWER(U.nmLogin) = LOWER(:nmLogin) ORDER BY U.idPessoa"));
        qry.ParamByName(QStringLiteral("nmLogin")).Value = Login;
        g.AbreConexao(qry);
        if (qry.IsEmpty()) {
            recusaNaoCadastrado(g, Login);
            return 0;
        }
        // The server's time comes from the same query, so both dates compared are the database's
        // own.
        if (recusaDesativado(g, Login, qry.FieldByName(QStringLiteral("dtInativo")).AsDateTime(),
                             qry.FieldByName(QStringLiteral("DATA")).AsDateTime()))
            return 0;
        // Only NaoConfere refuses. Matches against an old digest, loose ones included, are
        // accepted here and the digest stays as it is.
        if (Senha::Verifica(Senha, qry.FieldByName(QStringLiteral("dsSenha")).AsString()) ==
            Senha::Resultado::NaoConfere) {
            g.MSG_OK(SenhaIncorreta, true);
            return 0;
        }
        return qry.FieldByName(QStringLiteral("idPessoa")).AsInteger();
    } catch (const std::exception& e) {
        g.MSG_OK(QStringLiteral("ACONTECEU UM ERRO INESPERADO. Mensagem de erro:\r\r") +
                         ivelo::exceptionMessage(e),
                 true);
        return 0;
    }
}

// Returns true only when the dialog closes with mrOk; closing it in another way counts as a
// refusal, which Fazer_Login answers by ending the program.
bool TGeralLogin::AlteraSenha() {
    TfrmAlteraSenha frm(geral().JanelaPrincipal);
    frm.AlteracaoObrigatoria = true;
    return geral().ShowModal(frm) == mrOk;
}

// Checks the password of the session's current user, taken from idUsuario, not of a login given by
// the caller. As in ConfereCredenciais, a match against an old digest counts.
bool TGeralLogin::ConfereSenhaUsuario(const QString& Senha) {
    const QString digest =
            geral().Volte(QStringLiteral("SELECT dsSenha FROM segUsuario WHERE idPessoa = :id"),
                          QStringLiteral("dsSenha"), {{QStringLiteral("id"), geral().idUsuario}},
                          QString())
                    .toString();
    return Senha::Verifica(Senha, digest) != Senha::Resultado::NaoConfere;
}

// Saves the digest of the new password for the session's user. A mandatory change starts a new
// term of twelve months, so one made on 02/05/2024 lasts until 02/05/2025; a voluntary change
// keeps the expiry as it was. Throws when the user is not found, and database errors also reach
// the caller.
void TGeralLogin::GravaNovaSenha(const QString& NovaSenha, bool AlteracaoObrigatoria) {
    TGeral& g = geral();
    db::Query qry(DM->ADOConnection1);
    // The new expiry is worked out by the database in the same query, so the workstation's clock
    // has no say in it. The column dtNovoVencimento exists only in the mandatory case and may be
    // read only there.
    QString sql = QStringLiteral("SELECT dtVencimentoSenha");
    if (AlteracaoObrigatoria)
        sql += QStringLiteral(", ") +
               DM->ADOConnection1->dialect().addMonths(DM->ADOConnection1->dialect().today(),
                                                       QStringLiteral("12")) +
               QStringLiteral(" AS dtNovoVencimento");
    sql += QStringLiteral(" FROM segUsuario WHERE idPessoa = :id");
    qry.SQL.setText(sql);
    qry.ParamByName(QStringLiteral("id")).Value = g.idUsuario;
    g.AbreConexao(qry);
    if (qry.IsEmpty()) throw ivelo::Exception(QStringLiteral("Usuário não encontrado."));
    // A null expiry stays null in a voluntary change; only a filled one is read again as a
    // date-time for the procedure.
    QVariant vencimento = qry.FieldByName(QStringLiteral("dtVencimentoSenha")).Value();
    if (AlteracaoObrigatoria)
        vencimento = qry.FieldByName(QStringLiteral("dtNovoVencimento")).AsDateTime();
    else if (!vencimento.isNull())
        vencimento = qry.FieldByName(QStringLiteral("dtVencimentoSenha")).AsDateTime();

    db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPUsegUsuario2"));
    sp.ParamByName(QStringLiteral("@idPessoa")).Value = g.idUsuario;
    sp.ParamByName(QStringLiteral("@dtVencimentoSenha")).Value = vencimento;
    sp.ParamByName(QStringLiteral("@dsSenha")).Value = Senha::GeraDigest(NovaSenha);
    sp.ExecProc();
    sp.ExigeChave(QStringLiteral("A senha do usuário não foi gravada."));
}

// Call after a successful login, whose user, shop and server time it records. The key of the new
// record goes to idUltimoAcesso.
void TGeralLogin::AbreHistoricoAcesso() {
    TGeral& g = geral();
    db::StoredProc& sp = DM->spiAcesso;
    // spiAcesso belongs to DM and outlives this call, so parameters left from an earlier use are
    // dropped before the new ones are set.
    sp.Parameters.Clear();
    sp.ParamByName(QStringLiteral("@idUsuario")).Value = g.idUsuario;
    sp.ParamByName(QStringLiteral("@idLoja")).Value = g.idLoja;
    sp.ParamByName(QStringLiteral("@dtInicioAcesso")).Value = g.dtServidor;
    sp.ExecProc();
    // An output parameter of the procedure, so it can be read only after ExecProc; toInt gives 0
    // when it holds no number.
    g.idUltimoAcesso = sp.ParamByName(QStringLiteral("@idHistoricoAcesso")).Value.toInt();
}

// ------------------------------------------------------------ installation

namespace {

const QString LoginAdministrador = QStringLiteral("admin");

// Runs a statement with its named values and returns its single result. It serves the INSERT ...
// RETURNING statements below too, which insert the row and hand back its new key in one call.
QVariant valor(db::Connection& c, const QString& sql,
               std::initializer_list<std::pair<QString, QVariant>> binds = {}) {
    db::Params p;
    for (const auto& [k, v] : binds) p.ParamByName(k).Value = v;
    return c.scalar(sql, p);
}

// Creates the administrator with all that the login's joins and the permissions need: person,
// shop, job function, user, group and laboratory centres. The order follows the keys, since each
// row uses ids returned by earlier steps.
void criaAdministrador(db::Connection& c, database::InstallResult& r) {
    // One existing user, whatever the login, is enough to skip everything, so running the step
    // again adds nothing and leaves r unchanged.
    if (valor(c, QStringLiteral("SELECT COUNT(*) FROM segUsuario")).toInt() > 0) return;

    QString senha = BuildSettings::secret(QStringLiteral("AdminPassword"));
    QString gerada;
    // The configured password wins; without one, a random password of 16 is made. gerada stays
    // empty in the first case, which is how the result tells the two apart.
    if (senha.isEmpty()) {
        gerada = Senha::GeraSenhaAleatoria(16);
        senha = gerada;
    }

    // The administrator's home shop is the first one; without demo data a
    // head-office shop is made so the administrator can log in at all.
    QVariant idLoja = valor(c, QStringLiteral("SELECT MIN(idLoja) FROM tbgLoja"));
    // MIN over an empty table still gives one row, holding null, so null here means there is no
    // shop yet.
    if (idLoja.isNull())
        idLoja = valor(c, QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja, idTipoLoja) VALUES "
                                         "(1, 'LOJA MATRIZ', 1) "
                                         "RETURNING idLoja"));

    // Every user holds a job function; the administrator gets one of its own.
    QVariant idFuncao = valor(
            c,
            QStringLiteral("SELECT MIN(idFuncao) FROM tbgFuncao WHERE nmFuncao = 'ADMINISTRADOR'"));
    if (idFuncao.isNull())
        idFuncao = valor(
                c,
                QStringLiteral(
                        "INSERT INTO tbgFuncao (nmFuncao, dsFuncao) "
                        "VALUES ('ADMINISTRADOR', 'Administração do sistema') RETURNING idFuncao"));

    // The person comes first: its idPessoa is also the key of the tbgPessoaFisica and segUsuario
    // rows.
    const QVariant idPessoa =
            valor(c, QStringLiteral("INSERT INTO tbgPessoa (nmPessoa, flPessoaFisica) "
                                    "VALUES ('ADMINISTRADOR', 1) RETURNING idPessoa"));
    db::Params p;
    p.ParamByName(QStringLiteral("id")).Value = idPessoa;
    c.ExecSQL(QStringLiteral("INSERT INTO tbgPessoaFisica (idPessoa) VALUES (:id)"), p);
    // The same parameter set goes on to the segUsuario insert, with id still bound from the
    // statement before.
    p.ParamByName(QStringLiteral("login")).Value = LoginAdministrador;
    p.ParamByName(QStringLiteral("senha")).Value = Senha::GeraDigest(senha);
    p.ParamByName(QStringLiteral("loja")).Value = idLoja;
    p.ParamByName(QStringLiteral("funcao")).Value = idFuncao;
    // Expired from the start: the first login must choose a new password.
    c.ExecSQL(QStringLiteral("INSERT INTO segUsuario (idPessoa, nmLogin, dsSenha, "
                             "dtVencimentoSenha, idLoja, idFuncao) "
                             "VALUES (:id, :login, :senha, ") +
                      c.dialect().dateOnly(c.dialect().now()) + QStringLiteral(", :loja, :funcao)"),
              p);
    db::Params l;
    l.ParamByName(QStringLiteral("id")).Value = idPessoa;
    l.ParamByName(QStringLiteral("loja")).Value = idLoja;
    c.ExecSQL(QStringLiteral("INSERT INTO segUsuarioLoja (idPessoa, idLoja) VALUES (:id, :loja)"),
              l);
    // The only user of a new installation answers for its shop.
    c.ExecSQL(QStringLiteral("UPDATE tbgLoja SET idResponsavel = :id WHERE idLoja = :loja AND "
                             "idResponsavel IS NULL"),
              l);

    // The administrators may give discounts from the first day, up to the
    // documented default; the limit is changed in "Desconto por Grupo".
    const QVariant idGrupo = valor(
            c,
            QStringLiteral("INSERT INTO segGrupo (nmGrupo, dsGrupo, prcDesconto) "
                           "VALUES ('ADMINISTRADORES', 'Todas as operações do sistema', :prc) "
                           "RETURNING idGrupo"),
            {{QStringLiteral("prc"), database::venda::LimiteDescontoAdministradores}});
    db::Params g;
    g.ParamByName(QStringLiteral("g")).Value = idGrupo;
    g.ParamByName(QStringLiteral("id")).Value = idPessoa;
    // Grants the operations that exist at this moment; one added to segOperacao later is not given
    // to the group by this step.
    c.ExecSQL(QStringLiteral("INSERT INTO segOperacaoGrupo (idOperacao, idGrupo) SELECT "
                             "idOperacao, :g FROM segOperacao"),
              g);
    c.ExecSQL(QStringLiteral("INSERT INTO segUsuarioGrupo (idPessoa, idGrupo) VALUES (:id, :g)"),
              g);

    // Likewise in the laboratory: the administrator belongs to every
    // responsibility centre there is (those of the demo data), so it holds
    // their laboratory operations from the first login, and it made the
    // workflows it finds.
    db::Params a;
    a.ParamByName(QStringLiteral("id")).Value = idPessoa;
    // On an installation without centres this selects nothing and inserts no row, which is not an
    // error.
    c.ExecSQL(QStringLiteral("INSERT INTO labUsuarioCentro (idPessoa, idCentroResponsabilidade) "
                             "SELECT :id, idCentroResponsabilidade FROM labCentroResponsabilidade"),
              a);
    c.ExecSQL(QStringLiteral("UPDATE labWorkflow SET idUsuario = :id WHERE idUsuario IS NULL"), a);

    // The table receives only the digest, so this result is where the caller learns a generated
    // password. generatedPassword is empty when the configured one was used.
    r.adminLogin = LoginAdministrador;
    r.generatedPassword = gerada;
}

} // namespace

// Only registers the step; nothing is created until the installation runs its steps, so this must
// be called before that.
void registraInstalacaoAdministrador() {
    database::addInstallStep(QStringLiteral("administrador"), criaAdministrador);
}
