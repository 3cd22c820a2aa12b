#pragma once
// A shop collected by a homologated bank account, a customer with a complete
// address, a sale and a duplicata with open instalments. The server clock is
// 10/03/2025 09:00, so boletos due on 10/04/2025 are in the future.
#include "IveloTest.h"
#include "platform/db/StoredProc.h"

#include <QDate>
#include <QDateTime>

class BoletoTest : public IveloTest {
protected:
    static inline const QDateTime Agora{QDate(2025, 3, 10), QTime(9, 0)};
    static inline const QString CPF = QStringLiteral("52998224725");
    static inline const QString CNPJ = QStringLiteral("11222333000181");

    void SetUp() override {
        IveloTest::SetUp();
        if (HasFatalFailure()) return;
        setClock(Agora);
        loja = scalar(QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja) VALUES (31, 'LOJA "
                                     "BOLETO') RETURNING idLoja"))
                       .toInt();
        const int estado =
                scalar(QStringLiteral("SELECT idEstado FROM tbgEstado WHERE sgEstado = 'SP'"))
                        .toInt();
        const int uf =
                estado > 0 ? estado
                           : scalar(QStringLiteral("INSERT INTO tbgEstado (sgEstado, nmEstado) "
                                                   "VALUES ('SP', 'SÃO PAULO') RETURNING idEstado"))
                                     .toInt();
        const int cidade = scalar(QStringLiteral("INSERT INTO tbgCidade (nmCidade, idEstado) "
                                                 "VALUES ('SÃO PAULO', :e) RETURNING idCidade"),
                                  {{QStringLiteral("e"), uf}})
                                   .toInt();
        const int bairro = scalar(QStringLiteral("INSERT INTO tbgBairro (nmBairro, idCidade) "
                                                 "VALUES ('VILA MARIANA', :c) RETURNING idBairro"),
                                  {{QStringLiteral("c"), cidade}})
                                   .toInt();
        rua = scalar(QStringLiteral("INSERT INTO tbgLogradouro (nmLogradouro, idBairro, cdCEP) "
                                    "VALUES ('RUA DAS FLORES', :b, '04101000') "
                                    "RETURNING idLogradouro"),
                     {{QStringLiteral("b"), bairro}})
                      .toInt();
        cliente = pessoaFisica(QStringLiteral("ANA-MARIA, FILHA"), CPF);
        venda = scalar(QStringLiteral("INSERT INTO tbgVenda (cdVenda, dtVenda, idPessoa, idLoja) "
                                      "VALUES (nextval('sq_cdvenda'), :d, :p, :l) "
                                      "RETURNING idVenda"),
                       {{QStringLiteral("d"), Agora},
                        {QStringLiteral("p"), cliente},
                        {QStringLiteral("l"), loja}})
                        .toInt();
    }

    int pessoaFisica(const QString& nome, const QString& cpf) {
        const int id = scalar(QStringLiteral("INSERT INTO tbgPessoa (nmPessoa, flPessoaFisica, "
                                             "idLogradouro, nnEndereco) "
                                             "VALUES (:n, 1, :r, '120') RETURNING idPessoa"),
                              {{QStringLiteral("n"), nome}, {QStringLiteral("r"), rua}})
                               .toInt();
        exec(QStringLiteral("INSERT INTO tbgPessoaFisica (idPessoa, cdCPF) VALUES (:id, :c)"),
             {{QStringLiteral("id"), id},
              {QStringLiteral("c"), cpf.isEmpty() ? QVariant() : QVariant(cpf)}});
        return id;
    }

    int pessoaJuridica(const QString& nome, const QString& cnpj) {
        const int id = scalar(QStringLiteral("INSERT INTO tbgPessoa (nmPessoa, flPessoaFisica, "
                                             "idLogradouro, nnEndereco) "
                                             "VALUES (:n, 0, :r, '55') RETURNING idPessoa"),
                              {{QStringLiteral("n"), nome}, {QStringLiteral("r"), rua}})
                               .toInt();
        exec(QStringLiteral("INSERT INTO tbgPessoaJuridica (idPessoa, cdCNPJ, nmRazaoSocial) "
                            "VALUES (:id, :c, :n)"),
             {{QStringLiteral("id"), id},
              {QStringLiteral("c"), cnpj.isEmpty() ? QVariant() : QVariant(cnpj)},
              {QStringLiteral("n"), nome}});
        return id;
    }

    // A homologated account of `banco` (1 or 2) collecting for `idLoja`.
    int conta(int banco, int idLoja, bool pix = false, const QString& urlPix = {}) {
        const bool bradesco = banco == 1;
        const int id =
                scalar(QStringLiteral(
                               "INSERT INTO finContaBancaria (idBanco, idBancoEspecie, nmCedente, "
                               "cdCNPJ, cdCedente, cdAgencia, cdConta, cdCarteira, cdAceite, "
                               "nmLocalPag, nmEnderecoCedente, dsInstrucao1, dsInstrucao2, "
                               "cdTransmissao400, cdComplemento, flHomologada, "
                               "flGeraPix, cdTipoChave, cdChavePix, dsMensagemPix, "
                               "dsURLWebServicePIX) VALUES "
                               "(:b, :esp, 'OTICA MODELO LTDA', :cnpj, :ced, :ag, :ct, :cart, 'N', "
                               "'PAGÁVEL EM QUALQUER BANCO', "
                               "'RUA DO COMÉRCIO, 10 - CENTRO - SÃO PAULO - SP - 01001000', 'NÃO "
                               "RECEBER APÓS 30 DIAS', 'MULTA DE 2%', "
                               "'12345678901234567890', 'I12', 1, :pix, '1', 'pix@otica.com.br', "
                               "'OBRIGADO PELA PREFERÊNCIA', :url) "
                               "RETURNING idContaBancaria"),
                       {{QStringLiteral("b"), banco},
                        {QStringLiteral("esp"), bradesco ? 1 : 5},
                        {QStringLiteral("cnpj"), CNPJ},
                        {QStringLiteral("ced"),
                         bradesco ? QStringLiteral("0054321-7") : QStringLiteral("7654321")},
                        {QStringLiteral("ag"),
                         bradesco ? QStringLiteral("4321-0") : QStringLiteral("1234-5")},
                        {QStringLiteral("ct"),
                         bradesco ? QStringLiteral("0054321-7") : QStringLiteral("123456789")},
                        {QStringLiteral("cart"),
                         bradesco ? QStringLiteral("09") : QStringLiteral("1")},
                        {QStringLiteral("pix"), pix ? 1 : 0},
                        {QStringLiteral("url"), urlPix.isEmpty() ? QVariant() : QVariant(urlPix)}})
                        .toInt();
        if (idLoja > 0)
            exec(QStringLiteral("INSERT INTO finContaBancariaLoja (idLoja, idContaBancaria) VALUES "
                                "(:l, :c)"),
                 {{QStringLiteral("l"), idLoja}, {QStringLiteral("c"), id}});
        return id;
    }

    // An open instalment of the sale (or of `idDuplicata` when > 0).
    int fatura(const QDate& vencimento, const QString& valor, int idVenda = 0, int idDuplicata = 0,
               const QString& ref = QStringLiteral("1/1")) {
        if (idVenda == 0 && idDuplicata == 0) idVenda = venda;
        return scalar(QStringLiteral("INSERT INTO tbgFatura (idVenda, idDuplicata, cdReferencia, "
                                     "dtVencimento, vlFatura) "
                                     "VALUES (:v, :d, :r, :dt, :vl) RETURNING idFatura"),
                      {{QStringLiteral("v"), idVenda > 0 ? QVariant(idVenda) : QVariant()},
                       {QStringLiteral("d"), idDuplicata > 0 ? QVariant(idDuplicata) : QVariant()},
                       {QStringLiteral("r"), ref},
                       {QStringLiteral("dt"), vencimento.startOfDay()},
                       {QStringLiteral("vl"), valor}})
                .toInt();
    }

    int duplicata(int idPessoa) {
        return scalar(QStringLiteral("INSERT INTO finDuplicata (cdDuplicata, dtRegistro, idPessoa, "
                                     "idLoja) "
                                     "VALUES (nextval('sq_cdduplicata'), :d, :p, :l) RETURNING "
                                     "idDuplicata"),
                      {{QStringLiteral("d"), Agora},
                       {QStringLiteral("p"), idPessoa},
                       {QStringLiteral("l"), loja}})
                .toInt();
    }

    // The remittance records of a boleto as "cdMovimento:file" (file "-" while pending), in order.
    QStringList registros(int idBoleto) {
        QStringList out;
        db::Query q(&conn());
        q.SQL.setText(QStringLiteral("SELECT cdMovimento, idArquivoRemessa FROM "
                                     "finBoletoArquivoRemessa WHERE idBoleto = :b "
                                     "ORDER BY idBoletoArquivoRemessa"));
        q.Parameters.ParamByName(QStringLiteral("b")).Value = idBoleto;
        q.Open();
        for (; !q.Eof(); q.Next())
            out << q.FieldByName(QStringLiteral("cdMovimento")).AsString() + QLatin1Char(':') +
                            (q.FieldByName(QStringLiteral("idArquivoRemessa")).IsNull()
                                     ? QStringLiteral("-")
                                     : q.FieldByName(QStringLiteral("idArquivoRemessa"))
                                               .AsString());
        return out;
    }

    int ultimoBoleto(int idFatura) {
        return scalar(QStringLiteral("SELECT idBoleto FROM vwUltimoBoleto WHERE idFatura = :f"),
                      {{QStringLiteral("f"), idFatura}})
                .toInt();
    }

    int loja = 0, rua = 0, cliente = 0, venda = 0;
};
