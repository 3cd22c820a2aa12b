#include "ufrmImportaClientes.h"
#include "core/DM.h"
#include "core/DialogSeam.h"
#include "core/Local.h"
#include "platform/db/StoredProc.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace {
constexpr int CamposCliente = 15;
} // namespace

TfrmImportaClientes::TfrmImportaClientes(QWidget* parent)
    : TfrmImportacao(QStringLiteral("Arquivo de importção 1 (Relatório CSV)"), QStringLiteral("Comma-separated values (*.csv *.CSV)"),
                     parent) {
    setObjectName(QStringLiteral("frmImportaClientes"));
    setWindowTitle(QStringLiteral("Importar Lista de Clientes"));
    beditArquivo2 = new QLineEdit(this);
    beditArquivo2->setObjectName(QStringLiteral("beditArquivo2"));
    beditArquivo2->setReadOnly(true);
    btnArquivo2 = new QToolButton(this);
    btnArquivo2->setObjectName(QStringLiteral("btnArquivo2"));
    btnArquivo2->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    CheckBox1 = new QCheckBox(QStringLiteral("Gerar CD"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    auto* arquivo2 = new QHBoxLayout;
    arquivo2->addWidget(beditArquivo2, 1);
    arquivo2->addWidget(btnArquivo2);
    Opcoes->addRow(QStringLiteral("Arquivo de importção 2 (Exportação CSV)"), arquivo2);
    Opcoes->addRow(QString(), CheckBox1);

    connect(btnArquivo2, &QToolButton::clicked, this, [this] {
        Evento([this] {
            InputRequest r;
            r.kind = InputKind::OpenFile;
            r.title = windowTitle();
            r.filter = QStringLiteral("Comma-separated values (*.csv *.CSV)");
            const std::optional<QString> arquivo = DialogSeam::input(r);
            if (arquivo && !arquivo->isEmpty()) beditArquivo2->setText(*arquivo);
        });
    });
    connect(Button1, &QPushButton::clicked, this, [this] { Evento([this] { Button1Click(); }); });
}

std::optional<qint64> TfrmImportaClientes::TiraCodigo(QStringList& codigos, const QString& nome) {
    for (qsizetype i = 0; i < codigos.size(); ++i) {
        const importacao::Colunas c(codigos[i], QLatin1Char(';'));
        if (c.aparada(3) != nome) continue;
        QString cd = c[1];
        cd.remove(QLatin1Char('-'));
        codigos.removeAt(i);
        return importacao::LeInteiro(cd);
    }
    return std::nullopt;
}

void TfrmImportaClientes::Button1Click() {
    const QString arquivo = ArquivoInformado();
    if (arquivo.isEmpty()) return;
    const bool geraCodigo = CheckBox1->isChecked();
    // With "Gerar CD" the database gives the codes and file 2 may be left out.
    const QString arquivo2 = beditArquivo2->text().trimmed();
    if (arquivo2.isEmpty() && !geraCodigo) {
        Local->MSG_OK(importacao::MsgSemArquivo);
        beditArquivo2->setFocus();
        return;
    }
    const QStringList linhas = AbreArquivo(arquivo);
    // The code file is worked on as a copy: the user's file stays as it was.
    QStringList codigos = arquivo2.isEmpty() ? QStringList() : AbreArquivo(arquivo2);
    IniciaProgresso(static_cast<int>(linhas.size()));
    mmoLog->clear();
    importacao::Resumo resumo;
    resumo.lidas = static_cast<int>(linhas.size());
    QStringList log, motivos;
    // With the line, the key of a customer the old system identifies by nothing.
    const QString digest = importacao::DigestArquivo(arquivo);
    if (!linhas.isEmpty()) {
        log << linhas.first();
        ++resumo.ignoradas;
        Avanca();
    }
    db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPItbgClliente_IMPORTACAO2"));
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        const QString& linha = linhas[i];
        Avanca();
        if (linha.trimmed().isEmpty()) {
            ++resumo.ignoradas;
            continue;
        }
        const QStringList campos = linha.split(QLatin1Char('|'));
        // Fifteen fields, each ended by "|".
        bool ok = campos.size() > CamposCliente;
        const int numero = static_cast<int>(i) + 1;
        QString motivo;
        if (const int invalido = importacao::CaractereInvalido(linha); invalido >= 0) {
            motivo = importacao::DescreveCaractereInvalido(invalido);
            ok = false;
        } else if (!ok) {
            motivo = QStringLiteral("a linha tem %1 campos e o leiaute %2: linha incompleta ou cortada")
                         .arg(campos.size() - 1)
                         .arg(CamposCliente);
        }
        std::optional<qint64> codigo;
        if (ok && !arquivo2.isEmpty()) {
            codigo = TiraCodigo(codigos, campos[0].trimmed());
            ok = codigo.has_value();
        }
        if (ok) {
            const auto campo = [&campos](int n) { return TGeral::RetornaNulo(QVariant(campos[n - 1].trimmed())); };
            const bool fisica = campos[2].trimmed() == QLatin1String("F");
            // A CNPJ may carry letters (alphanumeric CNPJs); a CPF is digits.
            const QString documento = fisica ? TGeral::RetornaNumeros(campos[3]) : TGeral::LimpaCNPJ(campos[3]);
            const bool documentoValido = fisica ? TGeral::ValidaCPF(documento) : TGeral::ValidaCNPJ(documento);
            sp.ParamByName(QStringLiteral("@cdPessoa")).Value = geraCodigo || !codigo ? QVariant() : TGeral::RetornaNulo(QVariant(*codigo));
            sp.ParamByName(QStringLiteral("@nmRazaoSocial")).Value = campo(1);
            sp.ParamByName(QStringLiteral("@nmFantasia")).Value = campo(2);
            sp.ParamByName(QStringLiteral("@Tipo")).Value = campo(3);
            sp.ParamByName(QStringLiteral("@cdCPFCNPJ")).Value = documentoValido ? QVariant(documento) : QVariant();
            sp.ParamByName(QStringLiteral("@cdRG")).Value = TGeral::ApenasNumeros(campos[4]);
            sp.ParamByName(QStringLiteral("@flMasculino")).Value = campos[5].trimmed() == QLatin1String("M");
            sp.ParamByName(QStringLiteral("@cdCEP")).Value = campo(7);
            sp.ParamByName(QStringLiteral("@dsLogradouro")).Value = campo(8);
            sp.ParamByName(QStringLiteral("@nnEndereco")).Value = campo(9);
            sp.ParamByName(QStringLiteral("@dsComplemento")).Value = campo(10);
            sp.ParamByName(QStringLiteral("@nmBairro")).Value = campo(11);
            sp.ParamByName(QStringLiteral("@nmCidade")).Value = campo(12);
            sp.ParamByName(QStringLiteral("@sgEstado")).Value = campo(13);
            sp.ParamByName(QStringLiteral("@cdTelefoneC1")).Value = campo(14);
            sp.ParamByName(QStringLiteral("@cdTelefoneC2")).Value = campo(15);
            sp.ParamByName(QStringLiteral("@dsChaveImportacao")).Value = digest + QStringLiteral(":") + QString::number(numero);
            for (int tentativa = 0;; ++tentativa) {
                sp.ParamByName(QStringLiteral("@idPessoa")).Value = QVariant();
                sp.ParamByName(QStringLiteral("@Retorno")).Value = QVariant();
                try {
                    sp.ExecProc();
                    // The new customer's key; a row without one is not counted as written.
                    ok = sp.Chave() > 0;
                    break;
                } catch (const std::exception& e) {
                    if (TGeral::ErroNaRede(e) && tentativa == 0) {
                        Local->ReestabeleceConexao();
                        continue;
                    }
                    if (TGeral::ErroNaRede(e)) throw;
                    motivo = ivelo::exceptionMessage(e);
                    ok = false;
                    break;
                }
            }
        }
        if (ok) {
            ++resumo.gravadas;
        } else {
            log << linha;
            motivos << QStringLiteral("Linha %1: %2").arg(numero).arg(motivo.isEmpty() ? QStringLiteral("código do cliente não encontrado no arquivo 2") : motivo);
            ++resumo.comErro;
        }
    }
    mmoLog->setPlainText(log.join(QLatin1Char('\n')));
    MostraMotivos(motivos);
    if (resumo.comErro == 0 && geraCodigo && resumo.gravadas > 0) {
        // The codes the database gave, newest first.
        const db::ResultSet r = DM->ADOConnection1->execute(
            QStringLiteral("SELECT cdPessoa, nmPessoa FROM vwPessoa WHERE cdPessoa IS NOT NULL ORDER BY cdPessoa DESC") +
            db::Dialect::limit(resumo.gravadas));
        QStringList novos;
        for (int k = 0; k < r.rowCount(); ++k) novos << r.cell(k, 0).toString() + QStringLiteral(" - ") + r.cell(k, 1).toString();
        mmoLog->setPlainText(novos.join(QLatin1Char('\n')));
    }
    Conclui(resumo, resumo.comErro > 0 ? log : QStringList(), QStringLiteral(".csv"));
}
