/*
 * Supplies the behaviour the sale form's tabs share about the sale shown. The sale comes from the
 * virtual Atual(), so the checks and event writes here follow whatever row the form reports at
 * that moment. Totals are stored and announced by signal, and issuing invoices ends with the
 * signal that tells the tabs to follow. The free functions at the end query the database by sale
 * key and need no form.
 */
#include "VendaCabecalho.h"
#include "GeraFaturas.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/ufrmSimples.h"
#include "platform/db/Dialect.h"
#include "platform/db/StoredProc.h"

using namespace Qt::StringLiterals;

TVendaCabecalho::TVendaCabecalho(TfrmSimples& form) : QObject(&form), m_form(form) {}

bool TVendaCabecalho::ExigeVenda() const {
    if (idVenda() > 0) return true;
    Local->MSG_OK(u"Nenhum registro selecionado!"_s);
    return false;
}

// The three members are set before the signal, so a slot that calls Total() sees matching values:
// 500 with a discount of 50 gives 450.
void TVendaCabecalho::setTotais(Currency valor, Currency desconto, int linhas) {
    m_valor = valor;
    m_desconto = desconto;
    m_linhas = linhas;
    emit TotaisMudaram();
}

void TVendaCabecalho::GravaEvento(const QString& texto, int idTipoEvento) const {
    db::StoredProc sp(DM->ADOConnection1, u"SPItbgEventoVenda"_s);
    sp.ParamByName(u"@idEventoVenda"_s).Direction = db::ParamDirection::Output;
    // Longer text is cut to its first 350 characters rather than refused.
    sp.ParamByName(u"@dsEvento"_s).Value = texto.left(350);
    sp.ParamByName(u"@dtEvento"_s).Value = Local->DataServidor();
    sp.ParamByName(u"@idVenda"_s).Value = idVenda();
    sp.ParamByName(u"@idPessoa"_s).Value = Local->idUsuario;
    sp.ParamByName(u"@idTipoEvento"_s).Value = idTipoEvento;
    sp.ExecProc();
    // Runs after ExecProc to check the procedure's answer; InsereEvento relies on a failure
    // reaching it as an exception.
    sp.ExigeAceite(u"O evento da venda não pôde ser gravado."_s);
}

bool TVendaCabecalho::InsereEvento(const QString& texto, int idTipoEvento) const {
    try {
        GravaEvento(texto, idTipoEvento);
        return true;
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
        return false;
    }
}

void TVendaCabecalho::GeraFaturas() {
    if (!ExigeVenda()) return;
    if (!Local->PossuiOperacao(Faturamento::OpGerarFaturas)) {
        Local->MSG_OK(u"Você não tem permissão para gerar faturas."_s, true);
        return;
    }
    // One copy serves the address check and the call, so both concern the same sale.
    const Venda v = Atual();
    if (v.idLogradouro <= 0) {
        Local->MSG_OK(u"Endereção não informado!"_s, true);
        return;
    }
    Faturamento::GeraFaturas(v.idVenda, v.idUsuario, v.idLoja);
    // Reached only when the issue did not throw.
    AvisaFaturas();
}

namespace vendas {

QString UltimoCupom(int idVenda) {
    return Local
            ->Volte(u"SELECT cdCupomFiscal FROM fisCupomFiscal WHERE idVenda = :v ORDER BY idCupomFiscal DESC"_s +
                            db::Dialect::limit(1),
                    u"cdCupomFiscal"_s, Binds{{u"v"_s, idVenda}}, QString())
            .toString()
            .trimmed();
}

int CupomEmitido(int idVenda) {
    // There is no ORDER BY: with several coupons in status 1, which key comes back is left to the
    // database.
    return Local
            ->Volte(u"SELECT idCupomFiscal FROM fisCupomFiscal WHERE idVenda = :v AND idStatusCupomFiscal = 1"_s +
                            db::Dialect::limit(1),
                    u"idCupomFiscal"_s, Binds{{u"v"_s, idVenda}}, 0)
            .toInt();
}

int LojaGravada(int idVenda) {
    return Local
            ->Volte(u"SELECT idLoja FROM tbgVenda WHERE idVenda = :v"_s, u"idLoja"_s,
                    Binds{{u"v"_s, idVenda}}, 0)
            .toInt();
}

bool TemFaturas(int idVenda) { return Faturamento::TemFaturas(*DM->ADOConnection1, idVenda); }

} // namespace vendas
