/* Found first on the include path of the portable library: its code builds
   without the Windows API, natively too. */
#error "portable code includes no Windows header"
