LAST ACCESS: 1991-10-08,13:53:39 CAESTD 1.0                                     
 3 12                                                                           
RESISTOR 4                                                                      
%RESISTOR                                                                       
caestd  1 1 2                                                                   
R , E                                                                           
Resistance (ohm, K or M)                                                        
10K                                                                             
S ,                                                                             
Tolerance                                                                       
5%                                                                              
%&                                                                              
