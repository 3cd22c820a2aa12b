#pragma once
#include <QList>
#include <QString>

// What the sale, receivable and financial-entry forms use of the boletos,
// which live in a later subsystem: the banking library installs its
// implementation when its forms are registered. Without it (a program built
// without banking) every call fails with a message instead of doing nothing.
class IBoletos {
public:
    virtual ~IBoletos() = default;

    // Issues the instalment's boleto; False with `Erro` set when it was not
    // issued. Call it outside any transaction of the caller.
    virtual bool GeraBoleto(int idFatura, QString& Erro) = 0;
    // Cancels the boleto. A False has been shown to the user already; the
    // caller must stop there (and keep the instalment).
    [[nodiscard]] virtual bool CancelaBoleto(int idBoleto, QString* Erro = nullptr) = 0;
    // Marks, records and previews (or prints) the current boletos of the instalments.
    virtual void ImprimeBoleto(const QList<int>& idFaturas, bool flBoletoGrande,
                               bool Visualiza) = 0;

    // The installed implementation (never null).
    static IBoletos& Servico();
    static void Instala(IBoletos* servico);
};
