#pragma once
// The frame of the forms that import the old system's reports: the file
// field with its chooser, a place for the form's own choices, "Confirmar",
// the progress bar (its maximum the file's line count), the log of rejected
// lines, and the summary of the run.
#include "ImportacaoLegado.h"
#include "core/ufrmSimples.h"

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

class TfrmImportacao : public TfrmSimples {
    Q_OBJECT
public:
    TfrmImportacao(const QString& rotuloArquivo, const QString& filtro, QWidget* parent = nullptr);

    QLineEdit* beditArquivo;
    QToolButton* btnArquivo;
    QFormLayout* Opcoes;  // the form's own controls
    QPushButton* Button1; // "Confirmar"
    QProgressBar* ProgressBar1;
    QPlainTextEdit* mmoLog;
    QLabel* lblResumo;
    QPlainTextEdit* mmoMotivos; // "Linha N: why" for each refused line

protected:
    // Shows the chosen file in the field.
    void EscolheArquivo();
    // The path, or empty after telling the user it is missing (focus on the field).
    QString ArquivoInformado();
    // The file's lines; a file that cannot be read is shown and ends the action.
    // `semFim` as importacao::LeLinhas gives it.
    QStringList AbreArquivo(const QString& caminho, qsizetype* semFim = nullptr);
    // Resets the bar to 0..maximo and the summary.
    void IniciaProgresso(int maximo);
    void Avanca(int passos = 1);
    // Ends a run: the summary under the log; with rejected lines the offer
    // to save `erros` (the extension of the error file), else the success
    // message. The bar goes back to 0.
    void Conclui(const importacao::Resumo& r, const QStringList& erros, const QString& extensao);
    // A combo of shops ("- TODAS AS LOJAS -" first) and the button that picks
    // one in the shop registration.
    void MontaLojas(QComboBox* cmb, bool comCodigo);
    // Inside a run's transaction, before its lines: records that the file
    // (`chave`: its digest and what it was imported into) came in under
    // `tipo`. False, after telling the user when it came in, when it did
    // already: a file whose every run adds must not run twice.
    bool RegistraArquivo(const QString& tipo, const QString& chave);
    // The reasons lines were refused, shown under the log.
    void MostraMotivos(const QStringList& motivos);
    void EscolheLoja(QComboBox* cmb, bool comCodigo);

private:
    QString m_filtro;
};
