// The smallest 32-bit x86 program: exits with status 0. If it runs, this machine can
// execute 32-bit code, natively or through an emulator registered with binfmt_misc.
void _start(void) { __asm__ volatile("movl $1, %eax\n\txorl %ebx, %ebx\n\tint $0x80"); }
