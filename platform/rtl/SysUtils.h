// Exceptions of the runtime and the framework. Every error the framework raises is one of these,
// carrying the message the user will see; EAbort is the silent one that no message box shows.
#pragma once

#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : Message(std::move(message)) {}
    const char* what() const noexcept override { return Message.c_str(); }
    std::string Message;
};

#define RTL_EXCEPTION(Name, Base)                                                                          \
    class Name : public Base {                                                                             \
    public:                                                                                                \
        using Base::Base;                                                                                  \
    };

RTL_EXCEPTION(EAbort, Exception)
RTL_EXCEPTION(EConvertError, Exception)
RTL_EXCEPTION(EOutOfMemory, Exception)
RTL_EXCEPTION(EListError, Exception)
RTL_EXCEPTION(EInvalidOperation, Exception)
RTL_EXCEPTION(EInvalidGraphic, Exception)
RTL_EXCEPTION(EInvalidGraphicOperation, Exception)
RTL_EXCEPTION(EStreamError, Exception)
RTL_EXCEPTION(EFileStreamError, EStreamError)
RTL_EXCEPTION(EFOpenError, EFileStreamError)
RTL_EXCEPTION(EFCreateError, EFileStreamError)
RTL_EXCEPTION(EFilerError, EStreamError)
RTL_EXCEPTION(EReadError, EFilerError)
RTL_EXCEPTION(EWriteError, EFilerError)
RTL_EXCEPTION(EThread, Exception)
RTL_EXCEPTION(EIniFileException, Exception)

#undef RTL_EXCEPTION
