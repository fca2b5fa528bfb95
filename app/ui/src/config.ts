// The maker's web site that error reports are sent to; set at build time with
// VITE_ERROR_REPORT_HOST.
export const ERROR_REPORT_HOST: string = import.meta.env.VITE_ERROR_REPORT_HOST || "tavlore.app";
