#include "GeraVendaAgendamento.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "ufrmSelecionaPessoa.h"

using namespace Qt::StringLiterals;

TVendaAgendamento GravaVendaAgendamento(db::Connection& conn, int idAgendamento, int idPessoa,
                                        const TfrmConfirmaDadosCliente::TDados& d,
                                        const QVariant& flMasculino, const QVariant& idLogradouro,
                                        const QString& nnEndereco, const QString& dsComplemento) {
    db::StoredProc sp(&conn, u"SPIcomAgendamentoVenda"_s);
    sp.ParamByName(u"@idVenda"_s).Direction = db::ParamDirection::Output;
    sp.ParamByName(u"@cdVenda"_s).Direction = db::ParamDirection::Output;
    sp.ParamByName(u"@idAgendamento"_s).Value = idAgendamento;
    sp.ParamByName(u"@idUsuario"_s).Value = Local->idUsuario;
    sp.ParamByName(u"@nmLoginConectado"_s).Value = Local->nmLogin;
    sp.ParamByName(u"@idPessoa"_s).Value = idPessoa;
    sp.ParamByName(u"@idPessoa"_s).Direction = db::ParamDirection::InputOutput;
    sp.ParamByName(u"@nmPessoa"_s).Value = TGeral::RetornaNulo(d.nmPessoa);
    sp.ParamByName(u"@cdCPF"_s).Value = TGeral::RetornaNulo(d.cdCPF);
    sp.ParamByName(u"@cdRG"_s).Value = TGeral::RetornaNulo(d.cdRG);
    sp.ParamByName(u"@dsApelido"_s).Value = TGeral::RetornaNulo(d.dsApelido);
    sp.ParamByName(u"@cdTelefoneC1"_s).Value = TGeral::RetornaNulo(d.cdTelefoneC1);
    sp.ParamByName(u"@cdTelefoneC2"_s).Value = TGeral::RetornaNulo(d.cdTelefoneC2);
    sp.ParamByName(u"@cdTelefoneFixo"_s).Value = TGeral::RetornaNulo(d.cdTelefoneFixo);
    sp.ParamByName(u"@dsEmail"_s).Value = TGeral::RetornaNulo(d.dsEmail);
    sp.ParamByName(u"@dtNascimento"_s).Value =
            d.dtNascimento.isValid() ? QVariant(d.dtNascimento.startOfDay()) : QVariant();
    sp.ParamByName(u"@flMasculino"_s).Value = flMasculino.isNull() ? false : flMasculino.toBool();
    sp.ParamByName(u"@flPessoaFisica"_s).Value = true;
    sp.ParamByName(u"@idLogradouro"_s).Value = TGeral::RetornaNulo(idLogradouro.toInt());
    sp.ParamByName(u"@nnEndereco"_s).Value = TGeral::RetornaNulo(nnEndereco);
    sp.ParamByName(u"@dsComplemento"_s).Value = TGeral::RetornaNulo(dsComplemento);
    sp.ExecProc();
    sp.ExigeSucesso(u"Erro ao gerar a venda!"_s);
    return {sp.ParamByName(u"@idVenda"_s).Value.toInt(), sp.ParamByName(u"@cdVenda"_s).Value};
}

namespace {

QString Texto(const db::Query& q, const char* campo) {
    return q.FieldByName(QLatin1String(campo)).AsString().trimmed();
}

TfrmConfirmaDadosCliente::TDados DadosDe(const db::Query& q, const QString& cpf) {
    const db::Field& nasc = q.FieldByName(u"dtNascimento"_s);
    return {Texto(q, "nmPessoa"),
            cpf,
            Texto(q, "cdRG"),
            Texto(q, "dsApelido"),
            Texto(q, "cdTelefoneC1"),
            Texto(q, "cdTelefoneC2"),
            Texto(q, "cdTelefoneFixo"),
            Texto(q, "dsEmail"),
            nasc.IsNull() ? QDate() : nasc.AsDateTime().date()};
}

} // namespace

void GeraVendaAgendamento(QWidget* dono, db::Query& a) {
    TfrmSelecionaPessoa pessoa(dono);
    pessoa.edtCPF->setText(Texto(a, "cdCPF"));
    if (Local->ShowModal(pessoa) != mrOk) return;
    const int idPessoa = pessoa.idPessoa();
    // The CPF typed here is kept only with the sale, once the data are confirmed.
    const TfrmConfirmaDadosCliente::TDados dados =
            idPessoa != 0 ? DadosDe(*pessoa.qryDados, Texto(*pessoa.qryDados, "cdCPF"))
                          : DadosDe(a, pessoa.CPF());

    TfrmConfirmaDadosCliente confirma(dono);
    confirma.Preenche(dados);
    if (Local->ShowModal(confirma) != mrOk) {
        Local->MSG_OK(u"Necessário Confimar os Dados do Cliente P/ Gerar a Venda"_s, true);
        return;
    }
    const TVendaAgendamento venda = GravaVendaAgendamento(
            *DM->ADOConnection1, a.FieldByName(u"idAgendamento"_s).AsInteger(), idPessoa,
            confirma.Dados(), a.FieldByName(u"flMasculino"_s).Value(),
            a.FieldByName(u"idLogradouro"_s).Value(), Texto(a, "nnEndereco"),
            Texto(a, "dsComplemento"));
    Local->MSG_OK(u"Venda gerada com sucesso!\r\rO código gerado é: "_s + venda.cdVenda.toString());
}
